#!/usr/bin/env python3
"""`sensorctl serve` beyond loopback, run by in_test_network.sh on 192.0.2.1:
it refuses to start without a user or without TLS, makes and keeps its own
certificate, and Chromium signs in over TLS with that certificate accepted
for the test alone. Every run's output and the root's files are then
searched for the passwords and session ids used.

  signin_browser_test.py --sensorctl BIN [unittest args]"""

import argparse
import base64
import hashlib
import json
import os
import re
import select
import shutil
import ssl
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

from browser_test import CHROMEDRIVER, CHROMIUM, missing_browser

ADDRESS = '192.0.2.1'
WAIT = 10
args = None


class ServeTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='sensorctl-signin-')
        self.root = os.path.join(self.dir, 'camera')
        self.outputs = []  # every text a sensorctl run printed
        self.secrets = ['pw-alice-%d' % os.getpid(), 'pw-bob-%d' % os.getpid()]
        self.servers = []

    def tearDown(self):
        for server in self.servers:
            self.stop(server)
        shutil.rmtree(self.dir, ignore_errors=True)

    def sensorctl(self, *words, stdin=''):
        done = subprocess.run([args.sensorctl, '--root', self.root, '--device', 'camera'] + list(words),
                              input=stdin, capture_output=True, text=True, timeout=60)
        self.outputs += [done.stdout, done.stderr]
        return done

    def serve(self, *options):
        errors = open(os.path.join(self.dir, 'serve-%d.err' % time.monotonic_ns()), 'w+')
        process = subprocess.Popen([args.sensorctl, '--root', self.root, '--device', 'camera', 'serve',
                                    '--listen', ADDRESS, '--port', '0'] + list(options),
                                   stdout=subprocess.PIPE, stderr=errors, text=True)
        ready, _, _ = select.select([process.stdout], [], [], 20)
        line = process.stdout.readline() if ready else ''
        server = {'process': process, 'errors': errors, 'url': line.strip()}
        self.servers.append(server)
        self.assertRegex(line, r'^https?://192\.0\.2\.1:\d+/$', self.log(server))
        return server

    def log(self, server):
        server['errors'].seek(0)
        return server['errors'].read()

    def stop(self, server):
        if server not in self.servers:
            return
        self.servers.remove(server)
        server['process'].terminate()
        server['process'].wait(WAIT)
        self.outputs += [server['url'], server['process'].stdout.read(), self.log(server)]
        server['process'].stdout.close()
        server['errors'].close()

    def add_users(self):
        self.assertEqual(0, self.sensorctl('user', 'alice', stdin=self.secrets[0] + '\n').returncode)
        # The former name of the command still works.
        self.assertEqual(0, self.sensorctl('onvif-user', 'bob', stdin=self.secrets[1] + '\n').returncode)

    def assert_no_secret(self):
        texts = list(self.outputs)
        for folder, _, names in os.walk(self.root):
            for name in names:
                path = os.path.join(folder, name)
                if name != 'onvif_users' and os.path.isfile(path) and not os.path.islink(path):
                    with open(path, 'rb') as f:
                        texts.append(f.read().decode('utf-8', 'replace'))
        for secret in self.secrets:
            for text in texts:
                self.assertNotIn(secret, text)

    def test_refuses_without_a_user_or_tls_and_keeps_its_certificate(self):
        refused = self.sensorctl('serve', '--listen', ADDRESS, '--port', '0', '--tls')
        self.assertEqual(1, refused.returncode)
        self.assertIn('sensorctl user NAME', refused.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.root, 'web_cert.pem')), 'a refused start made a certificate')
        self.add_users()
        plain = self.sensorctl('serve', '--listen', ADDRESS, '--port', '0')
        self.assertEqual(1, plain.returncode)
        self.assertIn('--tls', plain.stderr)
        for wrong in (['--insecure', '--tls'], ['--cert', 'c.pem'], ['--tls', '--idle', '0']):
            self.assertNotEqual(0, self.sensorctl('serve', '--listen', ADDRESS, '--port', '0', *wrong).returncode,
                                wrong)
        for _ in range(2):  # the warning comes at every start
            server = self.serve('--insecure')
            self.assertTrue(server['url'].startswith('http://'))
            self.assertIn('plain HTTP', self.log(server))
            self.stop(server)
        prints = []
        for _ in range(2):  # made on first use, kept for the next
            server = self.serve('--tls')
            self.assertTrue(server['url'].startswith('https://'))
            prints.append(re.search(r'fingerprint ([0-9A-F:]{95})', self.log(server)).group(1))
            self.stop(server)
        self.assertEqual(prints[0], prints[1])
        with open(os.path.join(self.root, 'web_cert.pem')) as f:
            der = ssl.PEM_cert_to_DER_cert(f.read())
        self.assertEqual(hashlib.sha256(der).hexdigest().upper(), prints[0].replace(':', ''))
        self.assertEqual(0o600, stat.S_IMODE(os.stat(os.path.join(self.root, 'web_key.pem')).st_mode))
        self.assert_no_secret()

    def onvif_status(self, server, user, password):
        """GetImagingSettings with a UsernameToken digest of the user's password."""
        nonce = base64.b64encode(os.urandom(16)).decode()
        created = time.strftime('%Y-%m-%dT%H:%M:%SZ', time.gmtime())
        digest = base64.b64encode(hashlib.sha1(base64.b64decode(nonce) + created.encode() +
                                               password.encode()).digest()).decode()
        wss = 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-'
        body = ('<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" '
                'xmlns:timg="http://www.onvif.org/ver20/imaging/wsdl"><s:Header>'
                '<wsse:Security xmlns:wsse="%swssecurity-secext-1.0.xsd" xmlns:wsu="%swssecurity-utility-1.0.xsd">'
                '<wsse:UsernameToken><wsse:Username>%s</wsse:Username>'
                '<wsse:Password Type="%susername-token-profile-1.0#PasswordDigest">%s</wsse:Password>'
                '<wsse:Nonce>%s</wsse:Nonce><wsu:Created>%s</wsu:Created></wsse:UsernameToken>'
                '</wsse:Security></s:Header><s:Body><timg:GetImagingSettings>'
                '<timg:VideoSourceToken>video_source_1</timg:VideoSourceToken>'
                '</timg:GetImagingSettings></s:Body></s:Envelope>') % (wss, wss, user, wss, digest, nonce, created)
        return self.status(server, '/onvif/imaging_service', body.encode(),
                           {'Content-Type': 'application/soap+xml; charset=utf-8'})

    def status(self, server, path, body=None, headers=None):
        request = urllib.request.Request(server['url'].rstrip('/') + path, data=body, headers=headers or {})
        try:
            with urllib.request.urlopen(request, timeout=WAIT) as answer:
                return answer.status
        except urllib.error.HTTPError as error:
            return error.code

    def test_a_removed_user_is_refused_at_its_next_page_and_onvif_request(self):
        self.add_users()
        server = self.serve('--insecure', '--onvif')
        signin = urllib.request.Request(server['url'] + 'api/signin', headers={'Content-Type': 'application/json'},
                                        data=json.dumps({'user': 'alice', 'password': self.secrets[0]}).encode())
        with urllib.request.urlopen(signin, timeout=WAIT) as answer:
            cookie = answer.headers['Set-Cookie'].split(';')[0]
        self.assertEqual(200, self.status(server, '/api/status', headers={'Cookie': cookie}))
        self.assertEqual(200, self.onvif_status(server, 'alice', self.secrets[0]))
        # Edits made at once through the running owner all stay: none is lost to another.
        names = ['user%d' % n for n in range(16)]
        adding = [subprocess.Popen([args.sensorctl, '--root', self.root, 'user', name], stdin=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                  for name in names]
        for process, name in zip(adding, names):
            _, errors = process.communicate('pw-' + name + '\n', timeout=WAIT)
            self.assertEqual(0, process.returncode, errors)
        for name in names:
            self.assertEqual(200, self.onvif_status(server, name, 'pw-' + name), name)
        self.assertEqual(0, self.sensorctl('user', '--remove', 'alice').returncode)
        self.assertEqual(401, self.status(server, '/api/status', headers={'Cookie': cookie}))
        self.assertNotEqual(200, self.onvif_status(server, 'alice', self.secrets[0]))
        self.assertEqual(200, self.onvif_status(server, 'bob', self.secrets[1]))
        self.stop(server)
        self.assert_no_secret()

    def test_chromium_signs_in_over_tls_and_out_again(self):
        why = missing_browser()
        if why:
            self.skipTest(why + ' (scripts/setup.sh installs it)')
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.support.ui import WebDriverWait
        from selenium.common.exceptions import StaleElementReferenceException
        self.add_users()
        server = self.serve('--tls')
        # Chromium accepts this certificate's key alone: its SPKI digest.
        key = subprocess.run(['openssl', 'x509', '-in', os.path.join(self.root, 'web_cert.pem'),
                              '-pubkey', '-noout'], capture_output=True, check=True).stdout
        der = subprocess.run(['openssl', 'pkey', '-pubin', '-outform', 'der'], input=key,
                             capture_output=True, check=True).stdout
        spki = base64.b64encode(hashlib.sha256(der).digest()).decode()
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        profile = os.path.join(self.dir, 'profile')
        for flag in ('--headless=new', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
                     '--disable-background-networking', '--user-data-dir=' + profile,
                     '--ignore-certificate-errors-spki-list=' + spki, '--no-sandbox'):
            options.add_argument(flag)
        driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        try:
            until = lambda test, what: WebDriverWait(driver, WAIT, 0.05).until(lambda d: test(), what)
            find = lambda id: driver.find_element('id', id)

            def sign_in(password):
                find('user').clear()
                find('user').send_keys('alice')
                find('password').send_keys(password)
                find('signin-button').click()

            driver.get(server['url'])
            until(lambda: driver.find_elements('id', 'signin-form'), 'the sign-in page was shown')
            until(lambda: find('signin-button').text == 'Sign in', 'the page has its words')
            wrong = 'not-' + self.secrets[0]
            self.secrets.append(wrong)
            sign_in(wrong)
            until(lambda: 'Wrong user name or password' in find('signin-answer').text, 'refused')
            self.assertNotIn(wrong, driver.current_url)
            # An attempt before the first failure's wait is over is not checked
            # at all: the right password is tried again at each answer until
            # the server takes it, so no fixed time is waited.
            sign_in(self.secrets[0])

            def signed_in():
                try:
                    if driver.execute_script('return document.body.dataset.ready') == 'true':
                        return True
                    answer = driver.find_elements('id', 'signin-answer')
                    if answer and answer[0].text:
                        sign_in(self.secrets[0])
                except StaleElementReferenceException:
                    pass  # the page is loading anew
                return False
            until(signed_in, 'the settings page drew its style')
            session = [c['value'] for c in driver.get_cookies() if c['name'] == 'sensorctl_session']
            self.assertEqual(1, len(session))
            self.secrets += session
            self.assertNotIn(session[0], driver.current_url)
            number = driver.find_element('css selector', '.param[data-key="34"] input.number')
            self.assertEqual('50', number.get_attribute('value'))
            until(lambda: find('sign-out').is_displayed(), 'a sign-out button is offered')
            # The language chosen on the settings page is the sign-in page's too.
            driver.find_element('css selector', '#lang option[lang="zh-CN"]').click()
            until(lambda: driver.execute_script('return document.documentElement.lang') == 'zh-CN',
                  'the settings page is in Chinese')
            find('sign-out').click()
            until(lambda: driver.find_elements('id', 'signin-form'), 'signed out, the sign-in page is back')
            until(lambda: find('signin-button').text == '登录', 'the sign-in page keeps the language chosen')
            self.assertEqual('zh-CN', driver.execute_script('return document.documentElement.lang'))
            driver.find_element('css selector', '#lang option[lang="en"]').click()
            until(lambda: find('signin-button').text == 'Sign in', 'its own menu changes the language')
            driver.get(server['url'])
            until(lambda: driver.find_elements('id', 'signin-form'), 'a reload does not sign in again')
        finally:
            driver.quit()
        self.stop(server)
        self.assert_no_secret()


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument('--sensorctl', required=True)
    args, rest = parser.parse_known_args()
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == '__main__':
    sys.exit(main())
