#!/usr/bin/python3
"""Debian's ffprobe as the RTSP client: what a stream plays as, for the ONVIF
clients' tests. As a command it prints that as JSON:
  stream_probe.py URL udp|tcp FRAMES
"""
import json
import subprocess
import sys
from urllib.parse import quote


def probe(url, transport, frames):
    """codec, profile, width, height, the declared rate ("25/1") and the GOP
    (pictures from the first key frame to the next, 0 with fewer than two) of
    the stream's first `frames` pictures, counted rather than timed so that a
    loaded machine that draws fewer of them still shows two key frames;
    'error' when nothing played."""
    try:
        run = subprocess.run(
            ['ffprobe', '-v', 'error', '-rtsp_transport', transport, '-select_streams', 'v',
             '-show_streams', '-show_frames', '-show_entries',
             'stream=codec_name,profile,width,height,avg_frame_rate:frame=key_frame',
             '-read_intervals', '%%+#%d' % frames, '-of', 'json', url],
            capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        return {'error': 'ffprobe did not finish'}
    try:
        found = json.loads(run.stdout)
    except ValueError:
        found = {}
    if not found.get('streams'):
        return {'error': (run.stderr or run.stdout or 'no output').strip()}
    stream = found['streams'][0]
    keys = [i for i, frame in enumerate(found.get('frames', [])) if frame.get('key_frame') == 1]
    return {'codec': stream.get('codec_name'), 'profile': stream.get('profile'),
            'width': stream.get('width'), 'height': stream.get('height'),
            'rate': stream.get('avg_frame_rate'),
            'gop': keys[1] - keys[0] if len(keys) > 1 else 0}


def signed(uri, user, password):
    """The URI with the user's name and password, as players take them."""
    scheme, rest = uri.split('://', 1)
    return '%s://%s:%s@%s' % (scheme, quote(user, safe=''), quote(password, safe=''), rest)


if __name__ == '__main__':
    print(json.dumps(probe(sys.argv[1], sys.argv[2], int(sys.argv[3]))))
