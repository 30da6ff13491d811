'use strict';
// The image-settings page: drawn from the camera's UI style, every change sent
// to the module as one pair at once, and the module's answer shown.

const POLL_MS = 1000;
const LOG_LINES = 300;

const page = {
    controls: new Map(),  // key -> control of that parameter (the first, if listed twice)
    all: [],              // every control, in style order
    logAfter: {'isp-log': 0, 'video-log': 0},
};

async function api(method, path, body) {
    const options = {method, headers: {}};
    if (method === 'POST') {
        options.headers['Content-Type'] = 'application/json';
        options.body = JSON.stringify(body || {});
    }
    const response = await fetch('/api/' + path, options);
    let data;
    try {
        data = await response.json();
    } catch (e) {
        data = {error: response.status + ' ' + response.statusText};
    }
    if (!response.ok) throw new Error(data.error || response.statusText);
    return data;
}

function element(tag, attributes, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) {
        if (name === 'class')
            node.className = value;
        else
            node.setAttribute(name, value);
    }
    for (const child of children) node.append(child);
    return node;
}

function tell(text, good) {
    const answer = document.getElementById('answer');
    answer.textContent = text;
    answer.className = good ? 'good' : 'bad';
}

function choiceName(param, value) {
    const choice = (param.choices || []).find(c => c.index === value);
    return choice ? choice.name : String(value);
}

// --- controls -------------------------------------------------------------

function makeSlider(control) {
    const {min, max} = control.param.range;
    const range = element('input', {type: 'range', class: 'slider', min, max, step: 1});
    const number = element('input', {type: 'number', class: 'number', min, max, step: 1});
    // While the slider moves the camera previews the value; it is kept on release.
    range.addEventListener('input', () => {
        number.value = range.value;
        preview(control, Number(range.value));
    });
    range.addEventListener('change', () => keep(control, Number(range.value)));
    number.addEventListener('change', () => {
        if (number.value !== '') keep(control, Number(number.value));
    });
    control.show = value => {
        range.value = value;
        number.value = value;
    };
    control.busy = () => document.activeElement === range || document.activeElement === number;
    return [range, number];
}

function makeCombo(control) {
    const select = element('select', {class: 'combo'});
    for (const choice of control.param.choices) {
        select.append(element('option', {value: choice.index}, choice.name));
    }
    select.addEventListener('change', () => keep(control, Number(select.value)));
    control.show = value => {
        select.value = String(value);
        // A stored value the ISP does not offer is shown as such, not as a choice.
        if (select.value !== String(value)) select.selectedIndex = -1;
    };
    control.busy = () => false;
    return [select];
}

function makeSwitch(control) {
    const box = element('input', {type: 'checkbox', class: 'switch'});
    box.addEventListener('change', () => keep(control, box.checked ? 1 : 0));
    control.show = value => {
        box.checked = value !== 0;
    };
    control.busy = () => false;
    return [element('label', {class: 'toggle'}, box, element('span'))];
}

function makeNumber(control) {
    const number = element('input', {type: 'number', class: 'number', step: 1});
    number.addEventListener('change', () => {
        if (number.value !== '') keep(control, Number(number.value));
    });
    control.show = value => {
        number.value = value;
    };
    control.busy = () => document.activeElement === number;
    return [number];
}

function makeControl(param) {
    const control = {param, value: param.current, chain: Promise.resolve(), pendingPreview: null};
    const make = param.type === 'slider' && param.range ? makeSlider :
        param.type === 'combo' && param.choices         ? makeCombo :
        param.type === 'switch'                         ? makeSwitch :
                                                          makeNumber;
    const restore = element(
        'button', {class: 'restore', title: 'put the stored value back on the camera'}, 'restore');
    restore.addEventListener('click', () => queue(control, () => restoreKey(control)));
    control.message = element('span', {class: 'message'});
    control.row = element(
        'div', {class: 'param', 'data-key': param.id, 'data-type': param.type || ''},
        element(
            'span', {class: 'name'}, param.name || String(param.id),
            element('small', {}, '#' + param.id)),
        element('span', {class: 'control'}, ...make(control)),
        element(
            'span', {class: 'factory'},
            'factory ' + (param.factory === null ? '?' : choiceName(param, param.factory))),
        restore, control.message);
    show(control, param.current);
    return control;
}

function show(control, value) {
    control.value = value;
    if (value !== null) control.show(value);
}

function refuse(control, reason) {
    control.row.classList.add('refused');
    control.message.textContent = reason;
}

function accept(control) {
    control.row.classList.remove('refused');
    control.message.textContent = '';
}

// One request at a time per parameter, so answers arrive in the order sent.
function queue(control, task) {
    control.chain = control.chain.then(task, task);
    return control.chain;
}

async function send(control, value, keepIt) {
    try {
        const answer =
            await api('POST', 'params', {pairs: [{key: control.param.id, value}], keep: keepIt});
        accept(control);
        show(control, answer.params[0].value);
    } catch (e) {
        refuse(control, e.message);
        await reread([control], true);  // the refused value springs back to the module's
    }
}

function preview(control, value) {
    const queued = control.pendingPreview !== null;
    control.pendingPreview = value;
    if (queued) return;
    queue(control, async () => {
        const latest = control.pendingPreview;
        control.pendingPreview = null;
        if (latest !== null) await send(control, latest, false);
    });
}

function keep(control, value) {
    control.pendingPreview = null;
    return queue(control, () => send(control, value, true));
}

async function restoreKey(control) {
    try {
        const answer = await api('POST', 'restore', {key: control.param.id});
        accept(control);
        show(control, answer.params[0].value);
    } catch (e) {
        refuse(control, e.message);
    }
}

// Controls the user is moving keep what they show, unless forced.
async function reread(controls, force) {
    const keys = [...new Set(controls.map(c => c.param.id))];
    if (keys.length === 0) return;
    const answer = await api('GET', 'params?keys=' + keys.join(','));
    const values = new Map(answer.params.map(p => [p.id, p.value]));
    for (const control of controls) {
        const idle = !control.busy() && control.pendingPreview === null;
        if (values.has(control.param.id) && (force || idle)) {
            show(control, values.get(control.param.id));
        }
    }
}

// --- the page -------------------------------------------------------------

function selectTab(key) {
    for (const button of document.querySelectorAll('.tab-button')) {
        button.setAttribute('aria-selected', String(button.dataset.tab === key));
    }
    for (const panel of document.querySelectorAll('.tab')) {
        panel.classList.toggle('shown', panel.dataset.tab === key);
    }
}

async function drawStyle() {
    const style = await api('GET', 'style');
    document.getElementById('device').textContent = style.device || '';
    const tabs = document.getElementById('tabs');
    const panels = document.getElementById('panels');
    tabs.replaceChildren();
    panels.replaceChildren();
    page.controls.clear();
    page.all = [];
    for (const tab of style.tabs) {
        const button =
            element('button', {class: 'tab-button', role: 'tab', 'data-tab': tab.key}, tab.key);
        button.addEventListener('click', () => selectTab(tab.key));
        tabs.append(button);
        const panel = element('section', {class: 'tab', 'data-tab': tab.key, role: 'tabpanel'});
        for (const param of tab.params) {
            const control = makeControl(param);
            panel.append(control.row);
            page.all.push(control);
            if (!page.controls.has(param.id)) page.controls.set(param.id, control);
        }
        panels.append(panel);
    }
    if (style.tabs.length) selectTab(style.tabs[0].key);
}

function pad(n) {
    return String(n).padStart(2, '0');
}

function hhmm([hour, minute]) {
    return pad(hour) + ':' + pad(minute);
}

function schemeButton(scheme, label, window, classes, title) {
    const button = element(
        'button', {class: 'scheme' + classes, 'data-scheme': scheme, title}, label,
        element('span', {class: 'window'}, window));
    button.addEventListener(
        'click', () => action(() => api('POST', 'scheme', {scheme}), label + ' selected'));
    return button;
}

// The scheme bar: each scheme's window, the one in force, and why.
async function drawSchemes() {
    const answer = await api('GET', 'schemes');
    const bar = document.getElementById('schemes');
    bar.replaceChildren();
    for (const w of answer.windows) {
        const window = hhmm(w.start) + '–' + hhmm(w.end);
        const classes =
            (w.enabled ? '' : ' off') + (w.scheme === answer.current ? ' in-force' : '');
        const title =
            (w.enabled ? 'enabled' : 'disabled') + (w.valid ? '' : ', a window that holds no time');
        bar.append(schemeButton(w.scheme, 'scheme ' + w.scheme, window, classes, title));
    }
    bar.append(schemeButton(
        answer.factory, 'factory', '', answer.current === answer.factory ? ' in-force' : '',
        'the factory values'));
    document.getElementById('why').textContent = answer.reason;
    document.getElementById('clock').textContent =
        answer.time + (answer.clock === 'simulated' ? ' (simulated)' : '');
    const mode = document.getElementById('mode');
    if (document.activeElement !== mode) mode.value = answer.mode;
}

async function drawLog(name) {
    const answer = await api('GET', name + '?after=' + page.logAfter[name]);
    page.logAfter[name] = answer.next;
    if (!answer.entries.length) return;
    const pre = document.getElementById(name);
    const atEnd = pre.scrollTop + pre.clientHeight >= pre.scrollHeight - 4;
    const lines = (pre.textContent ? pre.textContent.split('\n') : []).concat(answer.entries);
    pre.textContent = lines.slice(-LOG_LINES).join('\n');
    if (atEnd) pre.scrollTop = pre.scrollHeight;
}

async function refresh() {
    await drawSchemes();
    await reread(page.all);
    await drawLog('isp-log');
    await drawLog('video-log');
}

async function action(run, done) {
    try {
        const answer = await run();
        tell(answer.answer || done, true);
    } catch (e) {
        tell(e.message, false);
    }
    await refresh();
}

async function poll() {
    try {
        await refresh();
        document.body.classList.remove('offline');
    } catch (e) {
        tell('no answer from the camera: ' + e.message, false);
        document.body.classList.add('offline');
    }
}

function wire() {
    document.getElementById('mode').addEventListener(
        'change',
        event => action(
            () => api('POST', 'mode', {mode: event.target.value}), 'mode ' + event.target.value));
    document.getElementById('flush').addEventListener(
        'click', () => action(() => api('POST', 'flush'), 'saved to flash'));
    document.getElementById('last').addEventListener(
        'click', () => action(() => api('POST', 'last'), 'unsaved changes dropped'));
    document.getElementById('reset').addEventListener('click', async () => {
        if (!window.confirm('Put every scheme back to the factory values?')) return;
        await action(async () => {
            const answer = await api('POST', 'reset');
            await drawStyle();  // a reset rebuilds the style from the ISP's answers
            return answer;
        }, 'factory values restored');
    });
}

async function start() {
    wire();
    try {
        await drawStyle();
        document.body.dataset.ready = 'true';
    } catch (e) {
        tell('cannot read the style: ' + e.message, false);
    }
    const pollSoon = coalesce(poll);
    let wasLive = false;
    // Until every change of the camera is published as an event, a live stream
    // is polled as well.
    const pace = {livePollMs: POLL_MS};
    listenForChanges(
        {
            changed: name => (name === 'reset' ? drawStyle().then(pollSoon) : pollSoon()),
            poll: pollSoon,
            live: up => {
                document.body.dataset.stream = up ? 'live' : 'lost';
                if (!up)
                    tell('live updates from the camera lost; trying again', false);
                else if (wasLive)
                    tell('live updates from the camera are back', true);
                wasLive = wasLive || up;
            },
        },
        pace);
}

start();
