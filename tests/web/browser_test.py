#!/usr/bin/env python3
"""The settings page in a real headless Chromium, against `sensorctl serve`
running on fresh device roots.

  browser_test.py --sensorctl BIN --data DIR --artefacts DIR --axe FILE [unittest args]

Exits 77 (skipped) when Chromium, chromedriver or Selenium is missing; the
accessibility check skips alone when axe-core (scripts/setup.sh) is missing."""

import argparse
import json
import os
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request
import xml.etree.ElementTree as ET

SKIPPED = 77
CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
WAIT = 10  # seconds for anything the page shows
RESTART_WAIT = 60  # a killed camera started again, on a loaded machine
WIDTHS = (390, 1280)  # a phone and a laptop
LANGUAGE_DIR = 'hd1/moduleConfig/sensorConfig/language'

args = None


def missing_browser():
    for path in (CHROMIUM, CHROMEDRIVER):
        if not os.access(path, os.X_OK):
            return path + ' is not installed'
    try:
        import selenium  # noqa: F401
    except ImportError:
        return 'python3-selenium is not installed'
    return None


def declared_params(root):
    """Elements of the module's style text with an id and a value."""
    return [e for e in root.iter() if 'id' in e.attrib and 'value' in e.attrib]


def language_text(path):
    """The "key = text" entries of a language file."""
    entries = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#'):
                key, _, text = line.partition('=')
                entries[key.strip()] = text.strip()
    return entries


def port_free(port):
    """Whether a server could listen on the loopback port now."""
    with socket.socket() as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind(('127.0.0.1', port))
            return True
        except OSError:
            return False


class Camera:
    """One `sensorctl serve` process on a device root."""

    def __init__(self, root, device='camera', clock=None, port=0, lang=None):
        self.root = root
        command = [args.sensorctl, '--root', root] + (['--device', device] if device else [])
        if clock:
            command += ['--clock', clock]
        command += ['serve', '--port', str(port)] + (['--lang', lang] if lang else [])
        # A port the killed server held may stay taken for a moment: each try
        # waits until the port can be had.
        deadline = time.monotonic() + RESTART_WAIT
        while True:
            while port and not port_free(port) and time.monotonic() < deadline:
                time.sleep(0.02)
            self.errors = open(os.path.join(os.path.dirname(root), 'serve-%d.err' % time.monotonic_ns()), 'w+')
            self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=self.errors, text=True)
            ready, _, _ = select.select([self.process.stdout], [], [], 20)
            line = self.process.stdout.readline() if ready else ''
            found = re.search(r'http://[0-9.]+:\d+/', line)
            if found:
                break
            log = self.log()
            self.process.kill()
            self.process.wait()
            self.process.stdout.close()
            self.errors.close()
            if not port or 'cannot listen' not in log or time.monotonic() > deadline:
                raise AssertionError('sensorctl serve did not start: %r\n%s' % (line, log))
        self.url = found.group(0)
        self.port = int(self.url.rsplit(':', 1)[1].strip('/'))

    def log(self):
        self.errors.seek(0)
        return self.errors.read()

    def api(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.url + 'api/' + path, data=data, method=method)
        if method == 'POST':
            request.add_header('Content-Type', 'application/json')
            request.data = data or b'{}'
        try:
            with urllib.request.urlopen(request, timeout=WAIT) as answer:
                return json.load(answer)
        except urllib.error.HTTPError as e:
            raise AssertionError('%s %s: %d %s' % (method, path, e.code, e.read().decode()))

    def value(self, key):
        return self.api('GET', 'params?keys=' + key)['params'][0]['value']

    def kill(self):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        self.errors.close()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(WAIT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        status = self.process.returncode
        log = self.log()
        self.errors.close()
        if status != 0:
            raise AssertionError('sensorctl serve ended with %d:\n%s' % (status, log))


class BrowserCase(unittest.TestCase):
    """A headless Chromium for the class, a folder and the cameras for each test."""
    accept_languages = None  # the browser's own: en-US

    @classmethod
    def setUpClass(cls):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        cls.profile = tempfile.mkdtemp(prefix='sensorctl-chromium-')
        for flag in ('--headless=new', '--disable-gpu', '--disable-dev-shm-usage', '--disable-quic',
                     '--no-first-run', '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--user-data-dir=' + cls.profile, '--window-size=1280,1100'):
            options.add_argument(flag)
        if cls.accept_languages:
            options.add_argument('--lang=' + cls.accept_languages.split(',')[0])
            options.add_experimental_option('prefs', {'intl.accept_languages': cls.accept_languages})
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        cls.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='sensorctl-web-')
        self.cameras = []
        self.driver.set_window_size(1280, 1100)

    def tearDown(self):
        try:
            for camera in self.cameras:
                camera.stop()
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)

    # --- helpers ---------------------------------------------------------

    def start(self, name='camera', **options):
        camera = Camera(os.path.join(self.dir, name), **options)
        self.cameras.append(camera)
        return camera

    def stop(self, camera):
        self.cameras.remove(camera)
        camera.stop()

    def kill(self, camera):
        self.cameras.remove(camera)
        camera.kill()

    def until(self, condition, what, seconds=WAIT):
        from selenium.common.exceptions import StaleElementReferenceException
        from selenium.webdriver.support.ui import WebDriverWait
        # A reset draws the page anew, so an element may go stale between two looks.
        from selenium.common.exceptions import TimeoutException
        wait = WebDriverWait(self.driver, seconds, poll_frequency=0.05,
                             ignored_exceptions=(StaleElementReferenceException,))
        try:
            return wait.until(lambda d: condition(), what if isinstance(what, str) else '')
        except TimeoutException:
            if isinstance(what, str):
                raise
            self.fail(what())  # what the page showed instead

    def open(self, camera):
        # Unsaved changes a test left behind would hold the page with a question.
        self.driver.execute_script('window.onbeforeunload = null')
        self.driver.get(camera.url)
        self.until(lambda: self.driver.execute_script('return document.body.dataset.ready') == 'true',
                   'the page drew its style')
        self.until(lambda: self.driver.find_elements('css selector', '.scheme.in-force'),
                   'the page showed the scheme in force')

    def row(self, key):
        return self.driver.find_element('css selector', '.param[data-key="%d"]' % key)

    def show_tab(self, row):
        tab = row.find_element('xpath', './ancestor::section[@data-tab]').get_attribute('data-tab')
        self.driver.find_element('css selector', '.tab-button[data-tab="%s"]' % tab).click()

    def number(self, key):
        return self.row(key).find_element('css selector', 'input.number')

    def type_number(self, key, value):
        from selenium.webdriver.common.keys import Keys
        self.show_tab(self.row(key))
        field = self.number(key)
        # Focused, the field is the user's: a poll does not write the old value back into it.
        field.click()
        field.send_keys(Keys.CONTROL, 'a')
        field.send_keys(str(value), Keys.ENTER)

    def screenshot(self, name):
        os.makedirs(args.artefacts, exist_ok=True)
        self.driver.save_screenshot(os.path.join(args.artefacts, name))



class PageTest(BrowserCase):
    def test_page_shows_every_parameter_of_the_merged_style(self):
        for device in ('camera', 'dome'):
            with self.subTest(device=device):
                camera = self.start(device, device=device)
                style = ET.fromstring(camera.api('GET', 'style/raw')['xml'])
                self.open(camera)
                rows = self.driver.find_elements('css selector', '.param')
                self.assertEqual(len(declared_params(style)), len(rows))
                self.assertEqual([t.get('key') for t in style if declared_params(t)],
                                 [b.get_attribute('data-tab') for b in
                                  self.driver.find_elements('css selector', '.tab-button')])
                self.stop(camera)

    def test_slider_changes_the_isp_and_the_stored_value(self):
        from selenium.webdriver.common.action_chains import ActionChains
        camera = self.start()
        self.open(camera)
        camera.api('GET', 'isp-log')
        self.show_tab(self.row(34))
        slider = self.row(34).find_element('css selector', 'input.slider')
        ActionChains(self.driver).click_and_hold(slider).move_by_offset(60, 0).release().perform()
        self.until(lambda: self.number(34).get_attribute('value') != '50', 'the slider moved')
        shown = int(self.number(34).get_attribute('value'))
        self.until(lambda: camera.value('34') == shown, 'brightness %d was stored' % shown)
        sets = [e for e in camera.api('GET', 'isp-log')['entries'] if e.startswith('SET 34 ')]
        self.assertTrue(sets, 'no SET of brightness reached the ISP')
        self.assertEqual(str(shown), sets[-1].split()[-1])

        # A value the style does not allow springs back, with the reason.
        self.type_number(34, 150)
        message = self.row(34).find_element('css selector', '.message')
        self.until(lambda: '100' in message.text, 'the refusal was shown')
        self.until(lambda: self.number(34).get_attribute('value') == str(shown), 'the value sprang back')
        self.assertEqual(shown, camera.value('34'))

    def test_a_refusal_is_worded_in_the_pages_language(self):
        """The camera's refusal of a value out of range, from the language file
        of the language chosen, with the camera's figures in its places."""
        camera = self.start(lang='en')
        root = os.path.join(self.dir, 'camera')
        self.open(camera)
        message = self.row(34).find_element('css selector', '.message')
        for tag in ('zh-CN', 'en'):
            with self.subTest(language=tag):
                common = language_text(os.path.join(root, LANGUAGE_DIR, tag + '.common'))
                self.driver.find_element('css selector', '#lang option[lang="%s"]' % tag).click()
                self.until(lambda: self.driver.execute_script('return document.documentElement.lang') == tag,
                           'the page is in ' + tag)
                self.type_number(34, 999)
                reason = common['refusal_out_of_range'].replace('{value}', '999').replace(
                    '{min}', '0').replace('{max}', '100')
                expected = '✗ %s: %s' % (common['refused'], reason)
                self.until(lambda: message.text == expected,
                           lambda: 'the refusal %r, not %r' % (expected, message.text))
        self.assertEqual(50, camera.value('34'))

    def test_a_choice_the_isp_does_not_offer_is_absent(self):
        from selenium.webdriver.support.ui import Select
        camera = self.start()
        source = ET.parse(os.path.join(args.data, 'hd1/moduleConfig/sensorConfig/style/Style.xml'))
        offered = {int(e.get('id')): e for e in declared_params(ET.fromstring(camera.api('GET', 'style/raw')['xml']))}
        self.open(camera)
        dropped = 0
        for param in declared_params(source.getroot()):
            key = int(param.get('id'))
            if param.get('type') != 'combo' or key not in offered:
                continue
            allowed = [c.get('index') for c in offered[key]]
            select = Select(self.row(key).find_element('css selector', 'select'))
            self.assertEqual(allowed, [o.get_attribute('value') for o in select.options], param.get('name'))
            for choice in param:
                if choice.get('index') not in allowed:
                    dropped += 1
                    with self.assertRaisesRegex(AssertionError, '400'):
                        camera.api('POST', 'params', {'pairs': [{'key': key, 'value': int(choice.get('index'))}]})
        self.assertGreater(dropped, 0, 'the simulated ISP should refuse some choice of the style')

    def test_flushed_value_is_shown_by_a_new_process(self):
        from selenium.webdriver.support.ui import Select
        camera = self.start()
        self.open(camera)
        self.show_tab(self.row(2528))
        Select(self.row(2528).find_element('css selector', 'select')).select_by_visible_text('High')
        self.until(lambda: camera.value('gamma') == 2, 'gamma high was stored')
        self.driver.find_element('id', 'flush').click()
        self.until(lambda: 'Saved to flash' in self.driver.find_element('id', 'answer').text, 'flush answered')
        self.stop(camera)

        camera = self.start()
        self.open(camera)
        self.show_tab(self.row(2528))
        select = Select(self.row(2528).find_element('css selector', 'select'))
        self.assertEqual('High', select.first_selected_option.text)

    def test_reset_brings_the_factory_values_back_onto_the_page(self):
        camera = self.start()
        self.open(camera)
        self.type_number(34, 70)
        self.until(lambda: camera.value('brightness') == 70, 'brightness 70 was stored')
        self.driver.find_element('id', 'reset').click()
        self.driver.switch_to.alert.accept()
        self.until(lambda: self.number(34).get_attribute('value') == '50', 'the factory brightness was shown')
        # Every value but the scheme windows (scheme 0 comes back enabled) is the
        # factory one, in the module and on the page.
        for tab in camera.api('GET', 'style')['tabs']:
            for param in tab['params']:
                if 8000 <= param['id'] <= 8004:
                    continue
                self.assertEqual(param['factory'], param['current'], param['name'])
                if param['type'] == 'slider':
                    # Through until: a poll may draw the row anew between finding and reading it.
                    self.until(lambda: self.number(param['id']).get_attribute('value') == str(param['factory']),
                               '%s shows its factory value' % param['name'])

    def test_scheme_switch_by_the_clock_shows_without_a_reload(self):
        camera = self.start(clock='07:00')
        # Scheme 1 covers 08:00 to 18:00 with its own brightness; scheme 0 is off,
        # so before 08:00 the factory set is in force.
        for scheme, pairs in ((1, {8000: 1, 8001: 8, 8002: 0, 8003: 18, 8004: 0, 34: 80}), (0, {8000: 0})):
            camera.api('POST', 'mode', {'mode': 'fixed'})
            camera.api('POST', 'scheme', {'scheme': scheme})
            camera.api('POST', 'params', {'pairs': [{'key': k, 'value': v} for k, v in pairs.items()]})
            camera.api('POST', 'flush')
        camera.api('POST', 'mode', {'mode': 'auto'})
        factory = camera.api('GET', 'schemes')['factory']
        self.until(lambda: camera.api('GET', 'schemes')['current'] == factory, 'the factory set took over')

        self.open(camera)
        in_force = lambda: self.driver.find_element('css selector', '.scheme.in-force').get_attribute('data-scheme')
        self.assertEqual(str(factory), in_force())
        self.driver.execute_script('window.notReloaded = true')
        camera.api('POST', 'clock', {'time': '09:00'})
        self.until(lambda: in_force() == '1', 'the page showed scheme 1 in force')
        self.until(lambda: self.number(34).get_attribute('value') == '80', "the page showed scheme 1's brightness")
        self.assertTrue(self.driver.execute_script('return window.notReloaded === true'))

    def picture_level(self):
        """The live picture's mean level as the page draws it now, or None before its first frame."""
        return self.driver.execute_script(
            'const img = document.getElementById("live");'
            'if (!img.complete || !img.naturalWidth) return null;'
            'const c = document.createElement("canvas"); c.width = 64; c.height = 36;'
            'const g = c.getContext("2d"); g.drawImage(img, 0, 0, 64, 36);'
            'const d = g.getImageData(0, 0, 64, 36).data; let sum = 0;'
            'for (let i = 0; i < d.length; i += 4) sum += d[i] + d[i + 1] + d[i + 2];'
            'return sum / (d.length / 4 * 3);')

    def test_the_live_picture_shows_a_set_from_the_command_line(self):
        camera = self.start()
        self.open(camera)
        live = self.driver.find_element('css selector', '#picture img')
        self.assertTrue(live.get_attribute('alt'), 'the picture says what it shows')
        self.until(lambda: self.picture_level() is not None, 'the live picture drew a frame')
        before = self.picture_level()
        subprocess.run([args.sensorctl, '--root', camera.root, 'set', 'brightness=100'], check=True,
                       stdout=subprocess.DEVNULL, timeout=WAIT)
        self.until(lambda: self.picture_level() > before + 20,
                   lambda: 'the picture stayed at %s after brightness 100 (before %s)'
                           % (self.picture_level(), before))
        self.driver.execute_script('document.getElementById("picture-size").click()')
        self.assertEqual('true', self.driver.find_element('id', 'picture-size').get_attribute('aria-pressed'))
        if os.path.exists(args.axe):
            self.assertEqual([], self.axe_violations())

    # --- widths, words and every user --------------------------------------

    def labels(self):
        """Every setting's label as the page shows it, with its fallback mark."""
        return self.driver.execute_script(
            'return [...document.querySelectorAll(".param")].map(r => {'
            '  const l = r.querySelector("label.name");'
            '  return [Number(r.dataset.key), l.querySelector(".text").textContent,'
            '          l.classList.contains("fallback")]; })')

    def tabs(self):
        return self.driver.find_elements('css selector', '.tab-button')

    def widest_tab(self):
        """[scrollWidth, window width, tab] of the tab that is widest drawn."""
        return self.driver.execute_script(
            'let widest = [0, window.innerWidth, ""];'
            'for (const tab of document.querySelectorAll(".tab-button")) {'
            '  tab.click();'
            '  const width = document.documentElement.scrollWidth;'
            '  if (width > widest[0]) widest = [width, window.innerWidth, tab.dataset.tab]; }'
            'return widest;')

    def axe_violations(self):
        """axe-core's serious and critical findings on every tab, as 'tab: rule: nodes'."""
        if not self.driver.execute_script('return typeof axe !== "undefined"'):
            with open(args.axe, encoding='utf-8') as f:
                self.driver.execute_script(f.read())
        return self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            '(async () => { const found = [];'
            '  for (const tab of document.querySelectorAll(".tab-button")) {'
            '    tab.click();'
            '    const result = await axe.run(document, {resultTypes: ["violations"]});'
            '    for (const v of result.violations)'
            '      if (v.impact === "serious" || v.impact === "critical")'
            '        found.push(tab.dataset.tab + ": " + v.id + ": " +'
            '                   v.nodes.slice(0, 5).map(n => n.target.join(" ")).join(", "));'
            '  }'
            '  return found; })().then(done, e => done(["axe failed: " + e]));')

    def test_every_width_and_language_reads_the_module_texts(self):
        """From 320 to 1920 px, in English and in Chinese: no sideways
        scrolling on any tab, every label from the language text; at a phone's
        and a laptop's width no serious or critical axe-core finding."""
        camera = self.start(lang='en')
        style = ET.fromstring(camera.api('GET', 'style/raw')['xml'])
        names = {int(e.get('id')): e.get('name') for e in declared_params(style)}
        root = os.path.join(self.dir, 'camera')
        texts = {tag: language_text(os.path.join(root, LANGUAGE_DIR, tag + '.lang')) for tag in ('en', 'zh-CN')}
        self.open(camera)
        self.driver.execute_script('window.notReloaded = true')
        check_axe = os.path.exists(args.axe)
        for width in (320,) + WIDTHS + (1920,):
            self.driver.set_window_size(width, 900)
            for tag in ('en', 'zh-CN'):
                with self.subTest(width=width, language=tag):
                    self.driver.find_element('css selector', '#lang option[lang="%s"]' % tag).click()
                    expected = [[key, texts[tag]['param.' + names[key]], False] for key in names]
                    self.until(lambda: sorted(self.labels()) == sorted(expected),
                               'every label is the %s text of its key' % tag)
                    widest = self.widest_tab()
                    self.assertLessEqual(widest[0], widest[1], 'tab %s scrolls sideways' % widest[2])
                    if check_axe and width in WIDTHS and tag == 'en':
                        self.assertEqual([], self.axe_violations())
                    if width in WIDTHS:
                        self.tabs()[1].click()
                        self.screenshot('settings-page-%d-%s.png' % (width, tag))
        self.assertTrue(self.driver.execute_script('return window.notReloaded === true'))
        if not check_axe:
            self.skipTest('axe-core is not installed (%s; scripts/setup.sh installs it)' % args.axe)

    def test_a_key_the_text_lacks_shows_its_style_name(self):
        root = os.path.join(self.dir, 'camera')
        # A copy of the sample tree is used as it stands, so the text can lose a key.
        shutil.copytree(args.data, root)
        os.makedirs(os.path.join(root, 'tmp'))
        path = os.path.join(root, LANGUAGE_DIR, 'en.lang')
        with open(path, encoding='utf-8') as f:
            lines = [l for l in f if not l.startswith('param.brightness =')]
        with open(path, 'w', encoding='utf-8') as f:
            f.writelines(lines)
        camera = self.start(device=None)
        self.open(camera)
        fallbacks = [(key, text) for key, text, fallback in self.labels() if fallback]
        self.assertEqual([(34, 'brightness')], fallbacks)

    def test_tab_and_arrow_keys_reach_every_tab_and_control(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        camera = self.start()
        self.open(camera)
        tabs = self.tabs()
        keys = ['tab-' + str(n) for n in range(len(tabs))]
        # Where each key press left the focus, by id.
        self.driver.execute_script(
            'window.focusLog = [];'
            'document.addEventListener("focusin", e => window.focusLog.push(e.target.id || e.target.tagName));')
        focused = lambda: self.driver.execute_script('const l = window.focusLog; window.focusLog = []; return l')
        press = lambda *k: ActionChains(self.driver).send_keys(*k).perform()
        tabs[0].click()
        focused()
        press(*[Keys.ARROW_RIGHT] * len(tabs), Keys.END, Keys.HOME, Keys.ARROW_LEFT)
        self.assertEqual(keys[1:] + keys[:1] + [keys[-1], keys[0], keys[-1]], focused())
        self.assertEqual('true', tabs[-1].get_attribute('aria-selected'))
        for n, tab in enumerate(tabs):
            tab.click()
            panel = self.driver.find_element('id', tab.get_attribute('aria-controls'))
            wanted = self.driver.execute_script(
                'return [...arguments[0].querySelectorAll("input, select, button")].filter('
                '  e => !e.disabled && e.getClientRects().length).map(e => e.id || e.tagName)', panel)
            self.assertTrue(all(wanted), 'every control of tab %d has an id' % n)
            focused()
            press(*[Keys.TAB] * len(wanted))
            self.assertEqual(wanted, focused(), 'Tab walks tab %s' % tab.get_attribute('data-tab'))

    def test_undo_and_factory_value_do_what_they_say(self):
        camera = self.start()
        self.open(camera)
        row = lambda: self.row(34)
        undo = lambda: row().find_element('css selector', 'button.undo')
        factory = lambda: row().find_element('css selector', 'button.set-factory')
        tab = self.driver.find_element('css selector', '.tab-button[data-tab="image"]')
        flush = self.driver.find_element('id', 'flush')
        self.show_tab(row())
        self.assertFalse(undo().is_displayed() or factory().is_displayed(), 'nothing to undo at first')
        self.assertIsNone(self.driver.execute_script('return window.onbeforeunload(new Event("beforeunload"))'))

        self.type_number(34, 70)
        self.until(lambda: camera.value('34') == 70 and 'unsaved' in flush.text, '70 is kept, not saved')
        flush.click()
        self.until(lambda: 'unsaved' not in flush.text, 'the save button lost its mark')
        self.assertEqual(70, camera.api('GET', 'saved')['values']['34'])
        self.type_number(34, 30)
        self.until(lambda: undo().is_displayed(), 'undo is offered')
        self.assertIn('unsaved', row().get_attribute('class'))
        self.assertIn('unsaved', tab.text)
        self.assertIn('unsaved', flush.text)
        self.assertTrue(self.driver.execute_script('return window.onbeforeunload(new Event("beforeunload"))'))
        self.assertIn('70', undo().text)
        self.assertIn('50', factory().text)

        undo().click()  # back to what flash holds
        self.until(lambda: camera.value('34') == 70 and not undo().is_displayed(), 'undo put 70 back')
        self.until(lambda: 'unsaved' not in tab.text and 'unsaved' not in flush.text, 'the marks went')
        self.assertEqual('70', self.number(34).get_attribute('value'))
        factory().click()  # the factory value, not the saved one
        self.until(lambda: camera.value('34') == 50 and not factory().is_displayed(), 'factory value set 50')
        self.until(lambda: undo().is_displayed(), 'the factory value differs from the saved one')
        self.assertEqual('50', self.number(34).get_attribute('value'))

    def test_an_overnight_window_is_refused_as_it_is_typed(self):
        camera = self.start(clock='12:00')
        # By the time of day a window of 20:00 would hand 12:00 to another scheme.
        camera.api('POST', 'mode', {'mode': 'fixed'})
        self.open(camera)
        self.type_number(8001, 20)
        self.until(lambda: camera.value('8001') == 20, 'start 20:00 before 24:00 is taken')
        self.type_number(8003, 6)
        message = self.row(8003).find_element('css selector', '.message')
        self.until(lambda: 'start before it ends' in message.text,
                   lambda: 'the window was refused with its reason, not %r (end %s)' % (
                       message.text, self.number(8003).get_attribute('value')))
        self.assertIn('20:00', message.text)
        self.until(lambda: self.number(8003).get_attribute('value') == '24', 'the end sprang back')
        self.assertEqual(24, camera.value('8003'))

    def test_a_minute_past_59_is_refused_as_it_is_typed(self):
        camera = self.start(clock='12:00')
        camera.api('POST', 'mode', {'mode': 'fixed'})
        self.open(camera)
        before = camera.value('8002')
        self.type_number(8002, 75)
        message = self.row(8002).find_element('css selector', '.message')
        self.until(lambda: '00 and 59' in message.text,
                   lambda: 'the minute was refused with its reason, not %r' % message.text)
        self.assertEqual(before, camera.value('8002'))

    def test_another_clients_set_shows_without_reading_the_page_again(self):
        camera = self.start(clock='12:00')
        self.open(camera)
        self.driver.execute_script(
            'window.reads = []; const plain = window.fetch;'
            'window.fetch = (url, options) => { window.reads.push(String(url)); return plain(url, options); };')
        camera.api('POST', 'params', {'pairs': [{'key': 34, 'value': 70}]})
        self.until(lambda: self.number(34).get_attribute('value') == '70', 'the page showed the new brightness')
        reads = self.driver.execute_script('return window.reads')
        self.assertFalse([r for r in reads if '/api/params' in r or '/api/style' in r or '/api/schemes' in r], reads)

    def test_a_scheme_chosen_in_automatic_mode_fixes_the_mode_and_says_so(self):
        camera = self.start(clock='12:00')
        self.open(camera)
        self.driver.find_element('css selector', '.scheme[data-scheme="2"]').click()
        answer = self.driver.find_element('id', 'answer')
        self.until(lambda: 'now fixed' in answer.text, 'the page said the mode is fixed now')
        self.assertEqual('fixed', camera.api('GET', 'mode')['mode'])
        self.assertEqual(2, camera.api('GET', 'scheme')['scheme'])
        self.until(lambda: self.driver.find_element('id', 'mode').get_attribute('value') == 'fixed', 'mode shown')
        # The bar is drawn anew at each read: its button is looked at in one go.
        shown = self.until(lambda: self.driver.execute_script(
            'const b = document.querySelector(".scheme.in-force");'
            'return b && b.dataset.scheme === "2" ? b.textContent : null'), 'scheme 2 is in force')
        self.assertIn('in force', shown)

    def test_a_control_that_does_not_apply_is_greyed_out_with_the_reason(self):
        """Shutter in automatic exposure is greyed out, its value in sight and
        the reason in the page's language; in manual exposure it is live."""
        camera = self.start()
        root = os.path.join(self.dir, 'camera')
        self.open(camera)
        shutter = self.row(50)
        self.show_tab(shutter)
        select = shutter.find_element('css selector', 'select')
        for tag in ('en', 'zh-CN'):
            with self.subTest(language=tag):
                lang = language_text(os.path.join(root, LANGUAGE_DIR, tag + '.lang'))
                common = language_text(os.path.join(root, LANGUAGE_DIR, tag + '.common'))
                self.driver.find_element('css selector', '#lang option[lang="%s"]' % tag).click()
                choices = common['needs_or'].replace('{0}', lang['choice.exposure_mode.manual']).replace(
                    '{1}', lang['choice.exposure_mode.shutter_priority'])
                reason = common['needs'].replace('{conditions}', common['needs_is'].replace(
                    '{key}', lang['param.exposure_mode']).replace('{choices}', choices))
                needs = shutter.find_element('css selector', '.needs')
                self.until(lambda: needs.text == reason,
                           lambda: 'the reason %r, not %r' % (reason, needs.text))
                self.assertIn('inactive', shutter.get_attribute('class'))
                self.assertFalse(select.is_enabled())
                self.assertEqual('1', select.get_attribute('value'), 'its value stays in sight')
                self.assertIn(needs.get_attribute('id'), select.get_attribute('aria-describedby'))
        camera.api('POST', 'params', {'pairs': [{'key': 16, 'value': 1}]})
        self.until(lambda: select.is_enabled(), 'manual exposure makes the shutter live')
        self.assertNotIn('inactive', shutter.get_attribute('class'))
        self.assertFalse(shutter.find_element('css selector', '.needs').is_displayed())
        self.assertFalse(self.row(49).find_element('css selector', 'select').is_enabled(),
                         'and the automatic limit greys out')

    def test_a_phone_shows_the_first_setting_on_its_first_screen(self):
        """At 320 px the header and the actions fold: the first setting ends
        within the 568 px of a small phone's screen, and the folded actions
        open with one button."""
        camera = self.start()
        self.driver.set_window_size(320, 900)
        self.open(camera)
        bottom = self.driver.execute_script(
            'return document.querySelector(".tab:not([hidden]) .param").getBoundingClientRect().bottom')
        self.assertLessEqual(bottom, 568)
        # On that small screen the picture is a small one, clear of the first
        # setting's control, and a tap grows it to the width of the screen.
        self.driver.set_window_size(320, 568)
        box = lambda selector: self.driver.execute_script(
            'const r = document.querySelector(arguments[0]).getBoundingClientRect();'
            'return [r.left, r.top, r.right, r.bottom]', selector)
        self.until(lambda: box('#live')[2] - box('#live')[0] > 0, 'the picture is drawn')
        live, control = box('#live'), box('.tab:not([hidden]) .param select, .tab:not([hidden]) .param input')
        self.assertLessEqual(live[3], self.driver.execute_script('return innerHeight'))
        self.assertLessEqual(live[2] - live[0], 160)
        self.assertTrue(live[1] >= control[3] or live[0] >= control[2] or live[3] <= control[1],
                        'the picture %r covers the first control %r' % (live, control))
        self.driver.find_element('id', 'picture-size').click()
        self.until(lambda: box('#live')[2] - box('#live')[0] > 280, 'a tap grows the picture')
        self.driver.find_element('id', 'picture-size').click()
        more = self.driver.find_element('id', 'more')
        reset = self.driver.find_element('id', 'reset')
        self.assertFalse(reset.is_displayed())
        more.click()
        self.until(lambda: reset.is_displayed(), 'the folded actions opened')
        self.assertEqual('true', more.get_attribute('aria-expanded'))

    def test_a_chosen_language_is_kept_over_a_reload(self):
        camera = self.start()
        self.open(camera)
        self.driver.find_element('css selector', '#lang option[lang="zh-CN"]').click()
        self.until(lambda: self.driver.execute_script('return document.documentElement.lang') == 'zh-CN',
                   'the page is in Chinese')
        self.open(camera)
        self.until(lambda: self.driver.execute_script('return document.documentElement.lang') == 'zh-CN',
                   'a reload keeps the language chosen')
        self.assertEqual('图像设置', self.driver.title)
        self.driver.find_element('css selector', '#lang option[lang="en"]').click()
        self.until(lambda: self.driver.title == 'Image settings', 'and English comes back when chosen')
        self.driver.execute_script('localStorage.clear()')

    def test_a_killed_server_is_shown_and_a_restarted_one_picks_up(self):
        camera = self.start()
        self.open(camera)
        port = camera.port
        self.kill(camera)
        banner = self.driver.find_element('id', 'offline')
        self.until(lambda: banner.is_displayed(), 'the page said the camera is gone')
        self.assertIn('does not answer', banner.text)
        self.assertIn('offline', self.driver.find_element('tag name', 'body').get_attribute('class'))
        self.assertTrue(self.driver.execute_script('return document.getElementById("content").inert'))
        self.assertNotIn('Failed to fetch', self.driver.find_element('tag name', 'body').text)

        camera = self.start(port=port)
        camera.api('POST', 'params', {'pairs': [{'key': 34, 'value': 64}]})
        # The page looks again every 2 s and then reads everything anew: under
        # load that is a slow start, so this waits for the state, longer.
        self.until(lambda: not banner.is_displayed(), 'the page found the camera again', RESTART_WAIT)
        self.assertFalse(self.driver.execute_script('return document.getElementById("content").inert'))
        self.until(lambda: self.number(34).get_attribute('value') == '64', 'the new process is shown',
                   RESTART_WAIT)



    def test_settings_downloaded_come_back_after_a_dry_run_and_a_confirmation(self):
        camera = self.start(clock='12:00')
        self.open(camera)
        downloads = os.path.join(self.dir, 'downloads')
        self.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
        self.driver.find_element('id', 'download').click()
        path = os.path.join(downloads, 'IPC-B2X-settings.json')
        self.until(lambda: os.path.exists(path), 'the settings were downloaded')
        with open(path, encoding='utf-8') as f:
            self.assertEqual('sensorctl-preset', json.load(f)['format'])

        self.type_number(34, 70)
        self.until(lambda: camera.value('34') == 70, 'brightness 70 is kept')
        self.driver.set_window_size(390, 900)
        self.driver.find_element('id', 'upload-file').send_keys(path)
        report = self.driver.find_element('id', 'upload-report')
        self.until(lambda: report.is_displayed() and 'Brightness: 70 → 50' in report.text,
                   lambda: 'the dry run showed the change, not %r' % report.text)
        self.assertEqual('upload-title', self.driver.switch_to.active_element.get_attribute('id'))
        self.assertEqual(70, camera.value('34'), 'the dry run changed nothing')
        width = self.driver.execute_script('return [document.documentElement.scrollWidth, window.innerWidth]')
        self.assertLessEqual(width[0], width[1], 'the report scrolls sideways')
        self.screenshot('settings-upload-390.png')
        if os.path.exists(args.axe):
            self.assertEqual([], self.axe_violations())

        self.driver.find_element('id', 'upload-confirm').click()
        self.until(lambda: camera.value('34') == 50 and self.number(34).get_attribute('value') == '50',
                   'the downloaded brightness is back')
        self.assertEqual(50, camera.api('GET', 'saved')['values']['34'], 'the import was saved')
        self.assertFalse(report.is_displayed())
        self.assertIn('Settings uploaded', self.driver.find_element('id', 'answer').text)

    def test_a_lost_event_stream_is_shown_and_opened_again(self):
        camera = self.start()
        self.open(camera)
        stream = lambda: self.driver.execute_script('return document.body.dataset.stream')
        self.until(lambda: stream() == 'live', 'the event stream opened')
        port = int(re.search(r':(\d+)/', camera.url).group(1))
        self.stop(camera)
        self.until(lambda: stream() == 'lost', 'the page showed the stream lost')
        self.start(port=port)
        self.until(lambda: stream() == 'live', 'the page opened the stream again')


class ChineseBrowserTest(BrowserCase):
    """A browser whose Accept-Language asks for Chinese first."""
    accept_languages = 'zh-CN,zh;q=0.9,en;q=0.5'

    def test_the_page_opens_in_the_browsers_language(self):
        camera = self.start(lang='en')
        self.open(camera)
        self.assertEqual('zh-CN', self.driver.execute_script('return document.documentElement.lang'))
        self.assertEqual('图像设置', self.driver.title)
        self.assertEqual('zh-CN', self.driver.find_element(
            'css selector', '#lang option:checked').get_attribute('lang'))


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument('--sensorctl', required=True)
    parser.add_argument('--data', required=True, help='the sample device tree')
    parser.add_argument('--artefacts', required=True, help='where the screenshots go')
    parser.add_argument('--axe', required=True, help="axe-core's axe.min.js")
    args, rest = parser.parse_known_args()
    why = missing_browser()
    if why:
        print('browser tests skipped: ' + why + ' (scripts/setup.sh installs it)')
        return SKIPPED
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
