#!/usr/bin/python3
"""The streams through the WSDL-built client: the URI GetStreamUri gives for
each profile plays in ffprobe as that profile's encoder configuration says,
over UDP and over TCP, for the right password only; a SetVideoEncoderConfiguration
of the sub stream is what the next session plays, and again after serve
restarts; a set outside the options is refused. Every reply is checked against
the ONVIF schemas.
  zeep_stream_test.py --sensorctl PATH --data DIR
"""
import signal
import sys

import stream_probe
from zeep_client_test import MEDIA_BINDING, PASSWORD, USER, Client, prepare, refused, run_steps

# What ffprobe calls the profiles the encoder configurations name.
PROBED_PROFILES = {'Baseline': 'Constrained Baseline', 'Main': 'Main', 'High': 'High'}


def main():
    camera, validator, root, steps, step = prepare('onvif-zeep-streams-')

    def media():
        client = Client(validator, digest=True)
        return client, client.service('media', MEDIA_BINDING, camera.url + 'onvif/media_service')

    def start():
        camera.start('--no-discovery', '--rtsp-port', '0')

    def uri(service, profile, protocol):
        return service.GetStreamUri(StreamSetup={'Stream': 'RTP-Unicast',
                                                 'Transport': {'Protocol': protocol}},
                                    ProfileToken=profile.token).Uri

    def plays_as_configured(service, profile, transport):
        """ffprobe plays the profile's URI as its encoder configuration says."""
        encoder = profile.VideoEncoderConfiguration
        address = uri(service, profile, 'UDP' if transport == 'udp' else 'RTSP')
        assert address.startswith('rtsp://127.0.0.1:'), address
        # Two key frames, and some to spare.
        frames = 2 * encoder.H264.GovLength + 2
        got = stream_probe.probe(stream_probe.signed(address, USER, PASSWORD), transport, frames)
        want = {'codec': 'h264', 'profile': PROBED_PROFILES[encoder.H264.H264Profile],
                'width': encoder.Resolution.Width, 'height': encoder.Resolution.Height,
                'rate': '%d/1' % encoder.RateControl.FrameRateLimit,
                'gop': encoder.H264.GovLength}
        assert got == want, (profile.Name, transport, got, want)
        return address

    @step
    def each_profile_plays_as_its_encoder_says_over_udp_and_tcp():
        camera.run('user', USER, stdin=PASSWORD + '\n')
        start()
        _, service = media()
        assert service.GetServiceCapabilities().StreamingCapabilities.RTP_RTSP_TCP
        main_profile, sub_profile = service.GetProfiles()
        plays_as_configured(service, main_profile, 'udp')
        address = plays_as_configured(service, sub_profile, 'tcp')
        assert address.endswith('/sub'), address
        wrong = stream_probe.probe(stream_probe.signed(address, USER, 'wrong'), 'tcp', 1)
        assert 'error' in wrong, wrong

    def sub_plays(width, height, gop):
        _, service = media()
        profile = service.GetProfile(ProfileToken='profile_2')
        encoder = profile.VideoEncoderConfiguration
        assert (encoder.Resolution.Width, encoder.Resolution.Height,
                encoder.H264.GovLength) == (width, height, gop), encoder
        plays_as_configured(service, profile, 'tcp')

    @step
    def a_set_of_the_sub_stream_is_what_the_next_session_plays():
        _, service = media()
        config = service.GetVideoEncoderConfiguration(ConfigurationToken='video_encoder_config_2')
        config.Resolution.Width, config.Resolution.Height = 320, 180
        config.H264.GovLength = 10
        service.SetVideoEncoderConfiguration(Configuration=config, ForcePersistence=True)
        sub_plays(320, 180, 10)

    @step
    def the_set_is_served_again_after_a_restart():
        camera.stop()
        start()
        sub_plays(320, 180, 10)

    @step
    def a_set_outside_the_options_is_refused():
        client, service = media()
        config = service.GetVideoEncoderConfiguration(ConfigurationToken='video_encoder_config_2')
        config.Resolution.Width, config.Resolution.Height = 1280, 720
        refused(lambda: service.SetVideoEncoderConfiguration(Configuration=config,
                                                             ForcePersistence=True),
                client.transport.statuses, 400)
        camera.stop()

    return run_steps(steps, camera, validator, root)


if __name__ == '__main__':
    signal.alarm(150)  # nothing here may wait for ever
    sys.exit(main())
