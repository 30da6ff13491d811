#!/usr/bin/python3
"""A site of 50 simulated cameras, each `serve --onvif` in a network namespace
of its own on one bridge (192.0.2.0/24), and a client in another namespace on
the bridge: one Probe finds all 50 before a deadline, each found XAddr answers
GetDeviceInformation, and no camera answers a Probe more often than its reply
limit allows. The namespaces and the bridge are the test's own, named with
its prefix, and removed at the end; nothing touches the machine's network.
Run natively once: it is labelled `site`.
  site_test.py --sensorctl PATH --data DIR
"""
import argparse
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import uuid

CAMERAS = 50
DEADLINE = 10.0  # seconds for one Probe to find them all
PREFIX = 'i33-site-%d-' % os.getpid()
USER, PASSWORD = 'admin', 'site secret'
GROUP = ('239.255.255.250', 3702)
DISCOVERY = 'http://schemas.xmlsoap.org/ws/2005/04/discovery'
SENDER_BURST = 3  # a camera's answers to one sender before it waits


def ip(*words):
    subprocess.run(['ip'] + list(words), check=True, capture_output=True, timeout=30)


def probe_text():
    return ('<e:Envelope xmlns:e="http://www.w3.org/2003/05/soap-envelope" '
            'xmlns:w="http://schemas.xmlsoap.org/ws/2004/08/addressing" xmlns:d="%s" '
            'xmlns:dn="http://www.onvif.org/ver10/network/wsdl"><e:Header>'
            '<w:MessageID>urn:uuid:%s</w:MessageID><w:Action>%s/Probe</w:Action></e:Header>'
            '<e:Body><d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe></e:Body>'
            '</e:Envelope>' % (DISCOVERY, uuid.uuid4(), DISCOVERY)).encode()


def client():
    """In the client's namespace: prints what it found, as JSON."""
    import requests
    from requests.auth import HTTPDigestAuth
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
    sock.bind(('192.0.2.250', 0))
    start = time.monotonic()
    sock.sendto(probe_text(), GROUP)
    found, answers = {}, {}
    while len(found) < CAMERAS and time.monotonic() - start < DEADLINE:
        sock.settimeout(max(0.01, DEADLINE - (time.monotonic() - start)))
        try:
            text, sender = sock.recvfrom(65536)
        except socket.timeout:
            break
        text = text.decode()
        endpoint = re.search(r'<wsa:Address>([^<]*)</wsa:Address>', text).group(1)
        found[endpoint] = re.search(r'<d:XAddrs>([^<]*)</d:XAddrs>', text).group(1).split()[0]
        answers[sender[0]] = answers.get(sender[0], 0) + 1
    took = time.monotonic() - start
    # Probes in a burst from the same sender: each camera answers only its limit.
    for _ in range(10):
        sock.sendto(probe_text(), GROUP)
    end = time.monotonic() + 1.5
    while time.monotonic() < end:
        sock.settimeout(max(0.01, end - time.monotonic()))
        try:
            sender = sock.recvfrom(65536)[1]
        except socket.timeout:
            break
        answers[sender[0]] = answers.get(sender[0], 0) + 1
    session = requests.Session()
    session.trust_env = False
    session.auth = HTTPDigestAuth(USER, PASSWORD)
    informed = 0
    body = ('<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"><s:Body>'
            '<GetDeviceInformation xmlns="http://www.onvif.org/ver10/device/wsdl"/>'
            '</s:Body></s:Envelope>')
    for xaddr in found.values():
        reply = session.post(xaddr, data=body, timeout=10,
                             headers={'Content-Type': 'application/soap+xml'})
        informed += reply.status_code == 200 and 'GetDeviceInformationResponse' in reply.text
    print(json.dumps({'found': len(found), 'seconds': took, 'informed': informed,
                      'most': max(answers.values()) if answers else 0}))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--sensorctl', required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--client', action='store_true')
    args = parser.parse_args()
    if args.client:
        return client()
    if os.geteuid() != 0 or not shutil.which('ip'):
        print('skipped: making named network namespaces needs root and ip (iproute2)')
        return 77
    bridge = PREFIX + 'br'
    names = [PREFIX + 'c%d' % i for i in range(CAMERAS)] + [PREFIX + 'client']
    work = tempfile.mkdtemp(prefix='onvif-site-')
    processes = []
    try:
        ip('netns', 'add', bridge)
        ip('-n', bridge, 'link', 'add', 'br0', 'type', 'bridge', 'mcast_snooping', '0')
        ip('-n', bridge, 'link', 'set', 'br0', 'up')
        for i, name in enumerate(names):
            address = '192.0.2.%d/24' % (250 if name.endswith('client') else i + 1)
            ip('netns', 'add', name)
            ip('-n', bridge, 'link', 'add', 'p%d' % i, 'type', 'veth', 'peer', 'name', 'eth0',
               'netns', name)
            ip('-n', bridge, 'link', 'set', 'p%d' % i, 'master', 'br0', 'up')
            ip('-n', name, 'addr', 'add', address, 'dev', 'eth0')
            ip('-n', name, 'link', 'set', 'eth0', 'up')
            ip('-n', name, 'link', 'set', 'lo', 'up')
            ip('-n', name, 'route', 'add', '224.0.0.0/4', 'dev', 'eth0')
        for i in range(CAMERAS):
            command = [args.sensorctl, '--root', os.path.join(work, str(i)), '--data', args.data,
                       '--device', 'dome']
            subprocess.run(command + ['user', USER], input=PASSWORD + '\n', text=True,
                           check=True, capture_output=True, timeout=60)
            processes.append(subprocess.Popen(
                ['ip', 'netns', 'exec', names[i]] + command +
                ['serve', '--onvif', '--listen', '192.0.2.%d' % (i + 1), '--port', '8080',
                 '--insecure'],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True))
        for process in processes:
            assert process.stdout.readline().startswith('http://'), 'a camera did not start'
        run = subprocess.run(['ip', 'netns', 'exec', names[-1], sys.executable, __file__,
                              '--client', '--sensorctl', args.sensorctl, '--data', args.data],
                             capture_output=True, text=True, timeout=120)
        assert run.returncode == 0, run.stderr
        result = json.loads(run.stdout)
        print('found %(found)d cameras in %(seconds).3f s; %(informed)d answered '
              'GetDeviceInformation; at most %(most)d answers from one camera' % result)
        assert result['found'] == CAMERAS, result
        assert result['informed'] == CAMERAS, result
        # The burst's second and a half lets each camera's bucket gain two more.
        assert result['most'] <= SENDER_BURST + 2, result
        return 0
    finally:
        for process in processes:
            process.send_signal(signal.SIGTERM)
        for process in processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        for name in names + [bridge]:
            subprocess.run(['ip', 'netns', 'delete', name], capture_output=True, timeout=30)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    signal.alarm(170)  # nothing here may wait for ever
    sys.exit(main())
