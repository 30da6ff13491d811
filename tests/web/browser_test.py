#!/usr/bin/env python3
"""The settings page in a real headless Chromium, against `sensorctl serve`
running on fresh device roots.

  browser_test.py --sensorctl BIN --data DIR --artefacts DIR [unittest args]

Exits 77 (skipped) when Chromium, chromedriver or Selenium is missing."""

import argparse
import json
import os
import re
import select
import shutil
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


class Camera:
    """One `sensorctl serve` process on a device root."""

    def __init__(self, root, device='camera', clock=None, port=0):
        command = [args.sensorctl, '--root', root, '--device', device]
        if clock:
            command += ['--clock', clock]
        command += ['serve', '--port', str(port)]
        self.errors = open(os.path.join(os.path.dirname(root), 'serve-%d.err' % time.monotonic_ns()), 'w+')
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=self.errors, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], 20)
        line = self.process.stdout.readline() if ready else ''
        found = re.search(r'http://[0-9.]+:\d+/', line)
        if not found:
            log = self.log()
            self.process.kill()
            self.process.wait()
            raise AssertionError('sensorctl serve did not start: %r\n%s' % (line, log))
        self.url = found.group(0)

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


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                     '--window-size=1280,1100'):
            options.add_argument(flag)
        cls.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='sensorctl-web-')
        self.cameras = []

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

    def until(self, condition, what):
        from selenium.common.exceptions import StaleElementReferenceException
        from selenium.webdriver.support.ui import WebDriverWait
        # A reset draws the page anew, so an element may go stale between two looks.
        wait = WebDriverWait(self.driver, WAIT, poll_frequency=0.05,
                             ignored_exceptions=(StaleElementReferenceException,))
        return wait.until(lambda d: condition(), what)

    def open(self, camera):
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
        field.clear()
        field.send_keys(str(value), Keys.ENTER)

    def screenshot(self, name):
        os.makedirs(args.artefacts, exist_ok=True)
        self.driver.save_screenshot(os.path.join(args.artefacts, name))

    # --- tests -----------------------------------------------------------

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
                if device == 'camera':
                    self.show_tab(self.row(34))
                    self.screenshot('settings-page.png')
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
        Select(self.row(2528).find_element('css selector', 'select')).select_by_visible_text('high')
        self.until(lambda: camera.value('gamma') == 2, 'gamma high was stored')
        self.driver.find_element('id', 'flush').click()
        self.until(lambda: 'written' in self.driver.find_element('id', 'answer').text, 'flush answered')
        self.stop(camera)

        camera = self.start()
        self.open(camera)
        self.show_tab(self.row(2528))
        select = Select(self.row(2528).find_element('css selector', 'select'))
        self.assertEqual('high', select.first_selected_option.text)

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


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument('--sensorctl', required=True)
    parser.add_argument('--data', required=True, help='the sample device tree')
    parser.add_argument('--artefacts', required=True, help='where the screenshot goes')
    args, rest = parser.parse_known_args()
    why = missing_browser()
    if why:
        print('browser tests skipped: ' + why + ' (scripts/setup.sh installs it)')
        return SKIPPED
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
