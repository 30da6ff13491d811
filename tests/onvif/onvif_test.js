// Drives `sensorctl serve --onvif` with the `onvif` client from npm: a user
// connects, reads and sets image settings, keeps them across a restart unless
// ForcePersistence is false, and moves the focus; a wrong password and a
// replayed nonce are refused. With --streams PYTHON instead: each profile's
// stream URI plays in ffprobe as its encoder configuration says, and a set of
// the sub stream is what the next session plays.
//   node onvif_test.js --sensorctl PATH --data DIR [--device camera|dome] [--streams PYTHON]
'use strict';
const assert = require('assert');
const {spawn, spawnSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {Cam} = require('onvif');

// Nothing here may wait for ever.
setTimeout(() => {
    console.log('FAIL the test took longer than 60 s');
    process.exit(1);
}, 60000).unref();

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2)
    args[process.argv[i].slice(2)] = process.argv[i + 1];
const device = args.device || 'dome';
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'onvif-test-'));
const common = ['--root', root, '--data', args.data, '--device', device, '--clock', '12:00'];
const USER = 'installer', PASSWORD = 'pa:ss word';

function sensorctl(words, input) {
    const run =
        spawnSync(args.sensorctl, common.concat(words), {input: input || '', encoding: 'utf8'});
    assert.strictEqual(run.status, 0, `sensorctl ${words.join(' ')}: ${run.error || run.stderr}`);
    return run.stdout;
}

function serve() {
    return new Promise((resolve, reject) => {
        const child = spawn(args.sensorctl, common.concat([
            'serve', '--onvif', '--no-discovery', '--port', '0', '--rtsp-port', '0'
        ]));
        let err = '';
        child.stderr.on('data', (d) => {
            err += d;
        });
        child.on('exit', (code) => reject(new Error(`serve ended (${code}): ${err}`)));
        child.stdout.once(
            'data', (d) => resolve({child, port: Number(new URL(String(d).split('\n')[0]).port)}));
    });
}

function stop(server) {
    return new Promise((resolve) => {
        server.child.removeAllListeners('exit');
        server.child.on('exit', resolve);
        server.child.kill('SIGTERM');
    });
}

function call(cam, method, ...rest) {
    return new Promise(
        (resolve, reject) =>
            cam[method](...rest, (err, data, xml) => (err ? reject(err) : resolve({data, xml}))));
}

async function connect(port, password) {
    const cam =
        new Cam({hostname: '127.0.0.1', port, username: USER, password, autoconnect: false});
    await new Promise((resolve, reject) => cam.connect((err) => (err ? reject(err) : resolve())));
    return cam;
}

function post(port, pathName, body) {
    return new Promise((resolve, reject) => {
        const req = http.request(
            {
                host: '127.0.0.1',
                port,
                path: pathName,
                method: 'POST',
                headers: {'Content-Type': 'application/soap+xml'}
            },
            (res) => {
                let text = '';
                res.on('data', (d) => {
                    text += d;
                });
                res.on('end', () => resolve({status: res.statusCode, text}));
            });
        req.on('error', reject);
        req.end(body);
    });
}

function getJson(port, pathName) {
    return new Promise((resolve, reject) => {
        http.get({host: '127.0.0.1', port, path: pathName}, (res) => {
                let text = '';
                res.on('data', (d) => {
                    text += d;
                });
                res.on('end', () => resolve(JSON.parse(text)));
            }).on('error', reject);
    });
}

async function values(port, keys) {
    const out = {};
    for (const p of (await getJson(port, '/api/params?keys=' + keys.join(','))).params)
        out[p.id] = p.value;
    return out;
}

async function ispLog(port) {
    return (await getJson(port, '/api/isp-log')).entries;
}

const steps = [];
function step(name, fn) {
    steps.push([name, fn]);
}
let server, cam;

step('connect with a user and find the imaging service', async () => {
    sensorctl(['onvif-user', USER], PASSWORD + '\n');
    server = await serve();
    cam = await connect(server.port, PASSWORD);
    assert.ok(cam.uri.imaging, 'no imaging address in the capabilities');
    assert.strictEqual(cam.activeSource.sourceToken, 'video_source_1');
});

step('read the settings and the options', async () => {
    const {data: settings} = await call(cam, 'getImagingSettings', {});
    assert.strictEqual(settings.brightness, 50);
    assert.strictEqual(settings.irCutFilter, 'AUTO');
    assert.strictEqual(settings.focus.autoFocusMode, 'AUTO');
    const {data: options} = await call(cam, 'getVideoSourceOptions', {});
    assert.deepStrictEqual([options.brightness.min, options.brightness.max], [0, 100]);
    assert.deepStrictEqual([...options.irCutFilterModes].sort(), ['AUTO', 'OFF', 'ON']);
});

step('set brightness and the IR cut filter: on the ISP and in get', async () => {
    const before = (await ispLog(server.port)).length;
    await call(cam, 'setImagingSettings', {brightness: 70, irCutFilter: 'OFF'});
    const entries = (await ispLog(server.port)).slice(before);
    assert.ok(entries.includes('SET 34 brightness 70'), entries.join('\n'));
    assert.ok(
        entries.some((e) => e.startsWith('SET 144 ') && e.endsWith(' 2')), entries.join('\n'));
    assert.deepStrictEqual(await values(server.port, [34, 144]), {34: 70, 144: 2});
    const {data: settings} = await call(cam, 'getImagingSettings', {});
    assert.strictEqual(settings.brightness, 70);
    assert.strictEqual(settings.irCutFilter, 'OFF');
});

step('a value outside the options is refused and changes nothing', async () => {
    await assert.rejects(call(cam, 'setImagingSettings', {contrast: 10, brightness: 101}), /100/);
    assert.deepStrictEqual(await values(server.port, [34, 2353]), {34: 70, 2353: 50});
});

step('move the focus and read the status', async () => {
    await call(cam, 'imagingMove', {absolute: {position: 3000}});
    let {data: status} = await call(cam, 'imagingGetStatus', {});
    assert.strictEqual(status.focusStatus20.position, 3000);
    assert.strictEqual(status.focusStatus20.moveStatus, 'IDLE');
    await call(cam, 'imagingMove', {relative: {distance: -500}});
    await call(cam, 'imagingMove', {continuous: {speed: 0.5}});
    ({data: status} = await call(cam, 'imagingGetStatus', {}));
    assert.ok(status.focusStatus20.position > 2500, JSON.stringify(status));
    assert.strictEqual(status.focusStatus20.moveStatus, 'MOVING');
    await call(cam, 'imagingStop', {});
    ({data: status} = await call(cam, 'imagingGetStatus', {}));
    assert.strictEqual(status.focusStatus20.moveStatus, 'IDLE');
});

step('refused with a wrong password and with a replayed nonce', async () => {
    // Connecting takes only operations answered before signing in; the first
    // other one is refused.
    const wrong = await connect(server.port, 'wrong');
    await assert.rejects(
        call(wrong, 'getDeviceInformation'), /not authorized|NotAuthorized|wrong/i);
    let sent = null;
    cam.once('rawRequest', (body) => {
        sent = body;
    });
    await call(cam, 'getImagingSettings', {});
    assert.ok(sent && sent.includes('Nonce'), 'the client sent no UsernameToken');
    const replay = await post(server.port, '/onvif/imaging_service', sent);
    assert.strictEqual(replay.status, 400);
    assert.ok(
        replay.text.includes('ter:NotAuthorized') && replay.text.includes('used already'),
        replay.text);
});

// The client's own set sends no ForcePersistence: that is kept as true is.
step('ForcePersistence true or absent keeps a value across a restart, false does not', async () => {
    const body = (inner) => cam._envelopeHeader() +
        '<SetImagingSettings xmlns="http://www.onvif.org/ver20/imaging/wsdl">' +
        '<VideoSourceToken>video_source_1</VideoSourceToken>' +
        '<ImagingSettings>' + inner + '</ImagingSettings>' +
        '<ForcePersistence>false</ForcePersistence></SetImagingSettings>' + cam._envelopeFooter();
    await call(cam, 'setImagingSettings', {sharpness: 20});
    await new Promise(
        (resolve, reject) => cam._request(
            {
                service: 'imaging',
                body: body('<Contrast xmlns="http://www.onvif.org/ver10/schema">80</Contrast>')
            },
            (err) => (err ? reject(err) : resolve())));
    await stop(server);
    server = null;
    assert.strictEqual(sensorctl(['-c', 'get contrast sharpness']), 'contrast=50\nsharpness=20\n');
    server = await serve();
    cam = await connect(server.port, PASSWORD);
    const {data: settings} = await call(cam, 'getImagingSettings', {});
    assert.strictEqual(settings.sharpness, 20);
});

// What ffprobe calls the profiles the encoder configurations name.
const PROBED_PROFILES = {
    Baseline: 'Constrained Baseline',
    Main: 'Main',
    High: 'High'
};

function probe(uri, transport, frames, password) {
    const signed = uri.replace(
        'rtsp://', `rtsp://${encodeURIComponent(USER)}:${encodeURIComponent(password)}@`);
    const run = spawnSync(
        args.streams, [path.join(__dirname, 'stream_probe.py'), signed, transport, String(frames)],
        {encoding: 'utf8', timeout: 90 * 1000});
    assert.strictEqual(run.status, 0, run.stderr);
    return JSON.parse(run.stdout);
}

// The profile's stream over transport ('tcp' or 'udp') plays as its encoder configuration says.
async function playsAsConfigured(token, transport) {
    const {data: profile} = await call(cam, 'getProfiles');
    const encoder = profile.find((p) => p.$.token === token).videoEncoderConfiguration;
    const {data: stream} = await call(
        cam, 'getStreamUri', {protocol: transport === 'udp' ? 'UDP' : 'RTSP', profileToken: token});
    // Two key frames, and some to spare.
    const frames = 2 * encoder.H264.govLength + 2;
    assert.deepStrictEqual(probe(stream.uri, transport, frames, PASSWORD), {
        codec: 'h264',
        profile: PROBED_PROFILES[encoder.H264.H264Profile],
        width: encoder.resolution.width,
        height: encoder.resolution.height,
        rate: `${encoder.rateControl.frameRateLimit}/1`,
        gop: encoder.H264.govLength
    });
    return stream.uri;
}

const streamSteps = [];
function streamStep(name, fn) {
    streamSteps.push([name, fn]);
}

streamStep('each profile\'s stream plays as its encoder says, for the right password', async () => {
    sensorctl(['onvif-user', USER], PASSWORD + '\n');
    server = await serve();
    cam = await connect(server.port, PASSWORD);
    await playsAsConfigured('profile_1', 'tcp');
    const uri = await playsAsConfigured('profile_2', 'udp');
    assert.ok('error' in probe(uri, 'tcp', 1, 'wrong'), 'a wrong password played');
});

streamStep('a set of the sub stream is what its next session plays', async () => {
    const {data: encoder} = await call(cam, 'setVideoEncoderConfiguration', {
        token: 'video_encoder_config_2',
        resolution: {width: 480, height: 270},
        H264: {govLength: 15, profile: 'High'}
    });
    assert.deepStrictEqual(
        [encoder.resolution.width, encoder.H264.govLength, encoder.H264.H264Profile],
        [480, 15, 'High']);
    await playsAsConfigured('profile_2', 'tcp');
});

(async () => {
    let failed = 0;
    for (const [name, fn] of (args.streams ? streamSteps : steps)) {
        try {
            await fn();
            console.log(`ok   ${name}`);
        } catch (e) {
            failed++;
            console.log(`FAIL ${name}\n     ${e && e.stack ? e.stack : e}`);
            break;
        }
    }
    if (server) await stop(server);
    fs.rmSync(root, {recursive: true, force: true});
    process.exit(failed ? 1 : 0);
})();
