#!/usr/bin/python3
"""An ONVIF client of its own, built by zeep from the official WSDLs, against
`sensorctl serve --onvif` in a network namespace of the test's own: it finds
the camera by a WS-Discovery Probe, asks what is open before signing in,
signs in by HTTP Digest and by UsernameToken, reads the profile, sets imaging
values with ForcePersistence absent, true and false across restarts, reuses a
nonce with a new Created time, and follows the https:// addresses of --tls.
Every reply and fault it gets is checked against the ONVIF schemas.
  zeep_client_test.py --sensorctl PATH --data DIR
"""
import argparse
import datetime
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

try:
    import requests
    import zeep
    import zeep.exceptions
    from requests.auth import HTTPDigestAuth
    from zeep.wsse.username import UsernameToken
except ImportError as e:
    print('skipped: %s (scripts/setup.sh installs python3-zeep)' % e)
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import onvif_schemas  # noqa: E402

USER, PASSWORD = 'admin', 'secret word'
GROUP = ('239.255.255.250', 3702)
DISCOVERY = 'http://schemas.xmlsoap.org/ws/2005/04/discovery'
DEVICE_BINDING = '{http://www.onvif.org/ver10/device/wsdl}DeviceBinding'
MEDIA_BINDING = '{http://www.onvif.org/ver10/media/wsdl}MediaBinding'
IMAGING_BINDING = '{http://www.onvif.org/ver20/imaging/wsdl}ImagingBinding'


def probe_text(types='dn:NetworkVideoTransmitter', message_id=None):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<e:Envelope xmlns:e="http://www.w3.org/2003/05/soap-envelope" '
            'xmlns:w="http://schemas.xmlsoap.org/ws/2004/08/addressing" '
            'xmlns:d="%s" xmlns:dn="http://www.onvif.org/ver10/network/wsdl"><e:Header>'
            '<w:MessageID>%s</w:MessageID>'
            '<w:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</w:To>'
            '<w:Action>%s/Probe</w:Action></e:Header><e:Body><d:Probe><d:Types>%s</d:Types>'
            '</d:Probe></e:Body></e:Envelope>' %
            (DISCOVERY, message_id or 'urn:uuid:%s' % uuid.uuid4(), DISCOVERY, types)).encode()


def listen(seconds, sock):
    """The datagrams sock gets within seconds."""
    got, end = [], time.monotonic() + seconds
    while time.monotonic() < end:
        sock.settimeout(max(0.01, end - time.monotonic()))
        try:
            got.append(sock.recvfrom(65536)[0].decode())
        except socket.timeout:
            break
    return got


def group_listener():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(('', GROUP[1]))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                    socket.inet_aton(GROUP[0]) + socket.inet_aton('127.0.0.1'))
    return sock


def probe(seconds=1.5, text=None, to=GROUP):
    """The ProbeMatches that answer one Probe sent to the group on loopback."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton('127.0.0.1'))
    sock.sendto(text or probe_text(), to)
    matches = [m for m in listen(seconds, sock) if '/ProbeMatches<' in m]
    sock.close()
    return matches


def xaddrs(message):
    return re.search(r'<d:XAddrs>([^<]*)</d:XAddrs>', message).group(1).split()


class Recording(onvif_schemas.OfflineTransport):
    """Checks every SOAP reply, faults included, against the schemas."""

    def __init__(self, validator, **kwargs):
        super().__init__(**kwargs)
        self.validator = validator
        self.statuses = []

    def post(self, address, message, headers):
        response = super().post(address, message, headers)
        self.statuses.append(response.status_code)
        if 'soap+xml' in response.headers.get('Content-Type', ''):
            self.validator.check(response.content)
        return response


class Camera:
    def __init__(self, sensorctl, data, root):
        self.command = [sensorctl, '--root', root, '--data', data, '--device', 'dome',
                        '--clock', '12:00']
        self.process = None
        self.url = None

    def run(self, *words, stdin=''):
        run = subprocess.run(self.command + list(words), input=stdin, capture_output=True,
                             text=True, timeout=60)
        assert run.returncode == 0, run.stderr
        return run.stdout

    def start(self, *options):
        self.process = subprocess.Popen(self.command + ['serve', '--onvif', '--port', '0'] +
                                        list(options), stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()
        assert self.url, self.process.stderr.read()

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        assert self.process.wait(timeout=30) == 0, self.process.stderr.read()


class Client:
    """zeep services on the committed WSDLs, signed in one way or none."""

    def __init__(self, validator, digest=False, token=None, verify=True):
        session = requests.Session()
        # Neither a proxy nor a CA bundle of the environment has a say here.
        session.trust_env = False
        session.verify = verify
        if digest:
            session.auth = HTTPDigestAuth(USER, PASSWORD)
        self.transport = Recording(validator, session=session, timeout=20)
        self.token = token
        self.clients = {}

    def service(self, kind, binding, address):
        if kind not in self.clients:
            self.clients[kind] = zeep.Client(onvif_schemas.WSDL[kind], transport=self.transport,
                                             wsse=self.token)
        return self.clients[kind].create_service(binding, address)


def device_time(device):
    utc = device.GetSystemDateAndTime().UTCDateTime
    return datetime.datetime(utc.Date.Year, utc.Date.Month, utc.Date.Day, utc.Time.Hour,
                             utc.Time.Minute, utc.Time.Second)


def refused(call, statuses, status):
    try:
        call()
    except (zeep.exceptions.Fault, zeep.exceptions.TransportError):
        assert statuses[-1] == status, statuses
        return
    raise AssertionError('the request was answered')


def run_steps(steps, camera, validator, root):
    """Runs the steps in order up to the first that fails; 1 when one did."""
    failed = 0
    try:
        for function in steps:
            try:
                function()
                print('ok   ' + function.__name__.replace('_', ' '))
            except Exception as e:  # one failure ends the run: the later steps build on it
                failed = 1
                print('FAIL %s\n     %r' % (function.__name__.replace('_', ' '), e))
                break
        print('%d replies and faults checked against the ONVIF schemas' % validator.checked)
    finally:
        if camera.process and camera.process.poll() is None:
            camera.process.kill()
        validator.close()
        shutil.rmtree(root, ignore_errors=True)
    return failed


def prepare(prefix):
    """The command line's camera in a root of its own, a validator, and the
    list of steps with the decorator that adds to it."""
    parser = argparse.ArgumentParser()
    parser.add_argument('--sensorctl', required=True)
    parser.add_argument('--data', required=True)
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix=prefix)
    steps = []

    def step(function):
        steps.append(function)
        return function

    return Camera(args.sensorctl, args.data, root), onvif_schemas.Validator(), root, steps, step


def main():
    for command in (['ip', 'link', 'set', 'lo', 'multicast', 'on'],
                    ['ip', 'route', 'add', '224.0.0.0/4', 'dev', 'lo']):
        subprocess.run(command, check=True)
    camera, validator, root, steps, step = prepare('onvif-zeep-')

    state = {}

    @step
    def a_probe_finds_the_camera_that_said_hello():
        camera.run('user', USER, stdin=PASSWORD + '\n')
        hello = group_listener()
        camera.start()
        said = [m for m in listen(1.5, hello) if '/Hello<' in m]
        assert len(said) == 1, said
        matches = probe()
        assert len(matches) == 1, matches
        state['xaddr'] = xaddrs(matches[0])[0]
        assert state['xaddr'] == camera.url + 'onvif/device_service', state['xaddr']
        assert xaddrs(said[0]) == [state['xaddr']]
        hello.close()

    @step
    def capabilities_and_services_are_answered_without_credentials():
        client = Client(validator)
        device = client.service('device', DEVICE_BINDING, state['xaddr'])
        caps = device.GetCapabilities(Category=['All'])
        assert caps.Media.XAddr == camera.url + 'onvif/media_service', caps.Media.XAddr
        services = device.GetServices(IncludeCapability=True)
        state['services'] = {s.Namespace: s.XAddr for s in services}
        assert len(state['services']) == 3, state['services']
        refused(lambda: device.GetDeviceInformation(), client.transport.statuses, 401)
        refused(lambda: device.GetCapabilities(Category=['PTZ']), client.transport.statuses, 500)
        # What the HTTP server refuses itself under /onvif/ is a SOAP fault too.
        session = requests.Session()
        session.trust_env = False
        for method, path, body, status, code in (
                ('POST', 'onvif/nothing', '<a/>', 404, 'ter:ActionNotSupported'),
                ('POST', 'onvif/device_service', 'a' * 70000, 413, 'ter:WellFormed'),
                ('GET', 'onvif/device_service', None, 405, 'ter:InvalidArgVal')):
            reply = session.request(method, camera.url + path, data=body, timeout=10,
                                    headers={'Content-Type': 'text/xml'})
            assert reply.status_code == status and code in reply.text, (path, reply.text)
            validator.check(reply.content)
        assert reply.headers.get('Allow') == 'POST', reply.headers

    @step
    def digest_signs_in_at_every_service_and_reads_the_profile():
        client = Client(validator, digest=True)
        device = client.service('device', DEVICE_BINDING, state['xaddr'])
        assert device.GetDeviceInformation().Manufacturer == 'sensorctl'
        media = client.service('media', MEDIA_BINDING,
                               state['services']['http://www.onvif.org/ver10/media/wsdl'])
        profile = media.GetProfile(ProfileToken=media.GetProfiles()[0].token)
        encoder = profile.VideoEncoderConfiguration
        assert (encoder.Encoding, encoder.Resolution.Width, encoder.RateControl.FrameRateLimit,
                encoder.H264.GovLength) == ('H264', 1280, 25, 50), encoder
        # A build with streams serves them under --onvif, on the default port in this namespace.
        setup = {'Stream': 'RTP-Unicast', 'Transport': {'Protocol': 'RTSP'}}
        if media.GetServiceCapabilities().StreamingCapabilities.RTP_RTSP_TCP:
            uri = media.GetStreamUri(StreamSetup=setup, ProfileToken=profile.token).Uri
            assert uri == 'rtsp://127.0.0.1:8554/main', uri
        else:
            refused(lambda: media.GetStreamUri(StreamSetup=setup, ProfileToken=profile.token),
                    client.transport.statuses, 500)
        assert device.GetScopes(), 'no scopes'
        # What clients ask on connecting: each answered, each reply checked by the schemas.
        assert device.GetNetworkInterfaces()[0].IPv4.Config.Manual[0].Address == '127.0.0.1'
        assert device.GetEndpointReference().GUID.startswith('urn:uuid:')
        for call in (device.GetHostname, device.GetNTP, device.GetDNS, device.GetWsdlUrl,
                     device.GetServiceCapabilities, device.GetDiscoveryMode,
                     media.GetServiceCapabilities, media.GetVideoSources,
                     media.GetVideoSourceConfigurations, media.GetVideoEncoderConfigurations,
                     media.GetVideoEncoderConfigurationOptions):
            call()
        media.GetVideoEncoderConfiguration(ConfigurationToken=encoder.token)
        media.GetVideoEncoderConfigurationOptions(ProfileToken=profile.token)
        media.GetCompatibleVideoEncoderConfigurations(ProfileToken=profile.token)
        source = profile.VideoSourceConfiguration.token
        media.GetVideoSourceConfiguration(ConfigurationToken=source)
        assert media.GetGuaranteedNumberOfVideoEncoderInstances(
            ConfigurationToken=source).TotalNumber == 2

    @step
    def a_nonce_again_with_a_new_created_signs_in_and_an_exact_replay_does_not():
        now = device_time(Client(validator).service('device', DEVICE_BINDING, state['xaddr']))
        for created, status in ((now, 200), (now + datetime.timedelta(seconds=1), 200),
                                (now, 400)):
            token = UsernameToken(USER, PASSWORD, use_digest=True, nonce='n-1', created=created)
            client = Client(validator, token=token)
            device = client.service('device', DEVICE_BINDING, state['xaddr'])
            if status == 200:
                device.GetDeviceInformation()
            else:
                refused(lambda: device.GetDeviceInformation(), client.transport.statuses, status)

    @step
    def imaging_options_status_and_capabilities_are_valid():
        service = imaging()
        service.GetServiceCapabilities()
        service.GetOptions(VideoSourceToken='video_source_1')
        service.GetMoveOptions(VideoSourceToken='video_source_1')
        service.GetStatus(VideoSourceToken='video_source_1')

    def imaging():
        client = Client(validator, digest=True)
        return client.service('imaging', IMAGING_BINDING,
                              state['services']['http://www.onvif.org/ver20/imaging/wsdl'])

    @step
    def force_persistence_absent_or_true_is_kept_across_a_restart_and_false_is_not():
        for persist, value, kept in ((None, 61, 61), (True, 62, 62), (False, 63, 62)):
            service = imaging()
            extra = {} if persist is None else {'ForcePersistence': persist}
            service.SetImagingSettings(VideoSourceToken='video_source_1',
                                       ImagingSettings={'Brightness': value}, **extra)
            assert service.GetImagingSettings(VideoSourceToken='video_source_1').Brightness == value
            camera.stop()
            camera.start('--port', camera.url.rsplit(':', 1)[1].strip('/'))
            got = imaging().GetImagingSettings(VideoSourceToken='video_source_1').Brightness
            assert got == kept, (persist, got)

    @step
    def non_discoverable_is_silent_and_discoverable_answers_again():
        device = Client(validator, digest=True).service('device', DEVICE_BINDING, state['xaddr'])
        device.SetDiscoveryMode(DiscoveryMode='NonDiscoverable')
        assert device.GetDiscoveryMode() == 'NonDiscoverable'
        assert probe() == []
        device.SetDiscoveryMode(DiscoveryMode='Discoverable')
        time.sleep(0.3)
        assert len(probe()) == 1

    @step
    def bad_datagrams_change_nothing_and_one_sender_gets_few_answers():
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        for junk in (b'<', b'x' * 60000, probe_text().replace(b'</e:Body>', b'')):
            sock.sendto(junk, ('127.0.0.1', GROUP[1]))
        for _ in range(20):
            sock.sendto(probe_text(), ('127.0.0.1', GROUP[1]))
        answers = [m for m in listen(1.0, sock) if '/ProbeMatches<' in m]
        assert 1 <= len(answers) <= 4, len(answers)
        sock.close()

    @step
    def bye_at_stop_and_tls_addresses_start_with_https_and_are_followed():
        listener = group_listener()
        camera.stop()
        assert [m for m in listen(1.0, listener) if '/Bye<' in m], 'no Bye'
        camera.start('--tls')
        time.sleep(1.2)  # past the reply limit of the earlier step
        matches = probe()
        assert len(matches) == 1, matches
        xaddr = xaddrs(matches[0])[0]
        assert xaddr.startswith('https://127.0.0.1:'), xaddr
        # The camera's own certificate, as a client that was told its fingerprint trusts it.
        client = Client(validator, digest=True, verify=os.path.join(root, 'web_cert.pem'))
        device = client.service('device', DEVICE_BINDING, xaddr)
        services = {s.Namespace: s.XAddr for s in device.GetServices(IncludeCapability=False)}
        assert all(x.startswith('https://') for x in services.values()), services
        media = client.service('media', MEDIA_BINDING,
                               services['http://www.onvif.org/ver10/media/wsdl'])
        assert media.GetProfiles()[0].token == 'profile_1'
        camera.stop()
        listener.close()

    @step
    def over_ipv6_a_probe_is_answered_with_an_address_that_is_followed():
        camera.start('--listen', '::', '--insecure')
        sock = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)
        sock.sendto(probe_text(), ('::1', GROUP[1]))
        matches = [m for m in listen(1.5, sock) if '/ProbeMatches<' in m]
        sock.close()
        assert len(matches) == 1, matches
        xaddr = xaddrs(matches[0])[0]
        assert xaddr.startswith('http://[::1]:'), xaddr
        device = Client(validator).service('device', DEVICE_BINDING, xaddr)
        assert device.GetServices(IncludeCapability=False)[0].XAddr.startswith('http://[::1]:')
        camera.stop()

    @step
    def beyond_loopback_the_snapshot_uri_is_fetched_by_digest_and_is_a_jpeg():
        camera.start('--listen', '192.0.2.1', '--insecure')
        client = Client(validator, digest=True)
        device = client.service('device', DEVICE_BINDING, camera.url + 'onvif/device_service')
        services = {s.Namespace: s.XAddr for s in device.GetServices(IncludeCapability=False)}
        media = client.service('media', MEDIA_BINDING,
                               services['http://www.onvif.org/ver10/media/wsdl'])
        uri = media.GetSnapshotUri(ProfileToken=media.GetProfiles()[0].token).Uri
        assert uri == camera.url + 'api/snapshot.jpg', uri
        plain = requests.Session()
        plain.trust_env = False
        refusal = plain.get(uri, timeout=20)
        assert refusal.status_code == 401, refusal.status_code
        assert refusal.headers['WWW-Authenticate'].startswith('Digest '), refusal.headers
        # The session that signed in to the services, as a client fetches the picture.
        reply = client.transport.session.get(uri, timeout=60)
        assert reply.status_code == 200, (reply.status_code, reply.text)
        assert reply.headers['Content-Type'] == 'image/jpeg', reply.headers
        if shutil.which('ffprobe'):
            probe_run = subprocess.run(
                ['ffprobe', '-v', 'error', '-show_entries', 'stream=codec_name,width,height',
                 '-of', 'csv=p=0', '-'], input=reply.content, capture_output=True, timeout=60)
            assert probe_run.stdout.decode().strip() == 'mjpeg,1280,720', probe_run
        else:
            assert reply.content[:2] == b'\xff\xd8' and reply.content[-2:] == b'\xff\xd9'
        camera.stop()

    return run_steps(steps, camera, validator, root)


if __name__ == '__main__':
    signal.alarm(150)  # nothing here may wait for ever
    sys.exit(main())
