'use strict';
// The image-settings page: drawn from the camera's UI style, worded from the
// language texts the module hands out, every change sent to the module as one
// pair at once, and the module's answer shown.

const LOG_LINES = 300;
const OFFLINE_RETRY_MS = 2000;  // looking for a camera that went away
const API_TIMEOUT_MS = 15000;   // longer than any answer takes, even on a loaded machine

const page = {
    controls: new Map(),  // key -> control of that parameter (the first, if listed twice)
    all: [],              // every control, in style order
    tabs: [],             // {key, name, button, panel}
    logAfter: {'isp-log': 0, 'video-log': 0},
    texts: {common: {}, params: new Map(), tabs: new Map(), language: null},
    lang: '',    // the language asked for; empty: the camera's default
    device: '',  // "camera" or "dome", named in the page's language
    saved: {factory: true, values: {}},
    mode: 'auto',
    window: null,  // the camera's window rule: its keys and limits
    offline: false,
    pollSoon: null,  // set at start: reads everything again, once at a time
};

// --- words ----------------------------------------------------------------

// The page's own words come from the common text; a word it lacks is its key.
function word(key) {
    return page.texts.common[key] || key;
}

function paramText(id) {
    return page.texts.params.get(id) || null;
}

function labelOf(param) {
    const text = paramText(param.id);
    return text ? text.label.text : (param.name || String(param.id));
}

function choiceLabel(param, index) {
    const text = paramText(param.id);
    const choice = text && text.choices.find(c => c.index === index);
    if (choice) return choice.label.text;
    const own = (param.choices || []).find(c => c.index === index);
    return own ? own.name : String(index);
}

function valueText(param, value) {
    if (value === null || value === undefined) return '?';
    if (param.choices && param.choices.length) return choiceLabel(param, value);
    const text = paramText(param.id);
    return String(value) + (text && text.unit ? ' ' + text.unit : '');
}

async function loadTexts() {
    const texts =
        await api('GET', 'texts' + (page.lang ? '?lang=' + encodeURIComponent(page.lang) : ''));
    page.texts = {
        common: texts.common,
        params: new Map(texts.params.map(p => [p.id, p])),
        tabs: new Map(texts.tabs.map(t => [t.key, t])),
        language: texts.language,
    };
    if (texts.language) {
        document.documentElement.lang = texts.language.tag || 'en';
        document.getElementById('lang').value = String(texts.language.id);
    }
    for (const node of document.querySelectorAll('[data-word]'))
        node.textContent = word(node.dataset.word);
    document.title = word('title');
    if (page.device) document.getElementById('device').textContent = word('device_' + page.device);
    document.getElementById('clock').title = word('time_of_day');
    document.getElementById('live').alt = word('live_picture_alt');
}

async function drawLanguages() {
    const answer = await api('GET', 'languages');
    fillLanguageMenu(document.getElementById('lang'), answer.languages);
    document.getElementById('lang-choice').hidden = answer.languages.length === 0;
    page.lang = chosenLanguage(answer.languages);
}

// Every label, help line, choice and mark again, in the language now chosen.
function relabel() {
    for (const control of page.all) control.relabel();
    for (const tab of page.tabs) {
        const text = page.texts.tabs.get(tab.key);
        tab.label.textContent = text ? text.label.text : tab.name;
        tab.button.classList.toggle('fallback', !text || text.label.fallback);
    }
    markUnsaved();
}

// --- talking to the camera --------------------------------------------------

class Offline extends Error {}

async function api(method, path, body) {
    const options = {method, headers: {}};
    if (method === 'POST') {
        options.headers['Content-Type'] = 'application/json';
        // A text is JSON already (an uploaded file).
        options.body = typeof body === 'string' ? body : JSON.stringify(body || {});
    }
    // A request the camera never answers counts as the camera gone, so the
    // page keeps looking for it instead of waiting on that request for ever.
    const abort = new AbortController();
    options.signal = abort.signal;
    const timer = setTimeout(() => abort.abort(), API_TIMEOUT_MS);
    try {
        let response;
        try {
            response = await fetch('/api/' + path, options);
        } catch (e) {
            throw new Offline(word('offline'));
        }
        let data;
        try {
            data = await response.json();
        } catch (e) {
            if (abort.signal.aborted) throw new Offline(word('offline'));
            data = {error: response.status + ' ' + response.statusText};
        }
        if (!response.ok)
            throw new Error(refusalText(answerReason(data, response), page.texts.common));
        return data;
    } finally {
        clearTimeout(timer);
    }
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

function announce(text) {
    document.getElementById('announce').textContent = text;
}

function tell(text, good) {
    const answer = document.getElementById('answer');
    answer.textContent = (good ? '✓ ' : '✗ ') + text;
    answer.className = good ? 'good' : 'bad';
}

// --- controls -------------------------------------------------------------

function makeSlider(control) {
    const {min, max} = control.param.range;
    const id = 'p' + control.param.id;
    const range = element('input', {
        type: 'range',
        class: 'slider',
        min,
        max,
        step: 1,
        'aria-labelledby': id + '-label',
        'aria-describedby': id + '-help'
    });
    const number = element('input', {
        type: 'number',
        class: 'number',
        min,
        max,
        step: 1,
        id: id + '-input',
        'aria-describedby': id + '-help'
    });
    // While the slider moves the camera previews the value; it is kept on release.
    range.addEventListener('input', () => {
        number.value = range.value;
        preview(control, Number(range.value));
    });
    range.addEventListener('change', () => keep(control, Number(range.value)));
    number.addEventListener('input', () => checkTyped(control, number.value));
    number.addEventListener('change', () => {
        if (number.value !== '') keep(control, Number(number.value));
    });
    control.show = value => {
        range.value = value;
        number.value = value;
        range.setAttribute('aria-valuetext', valueText(control.param, value));
    };
    control.busy = () => document.activeElement === range || document.activeElement === number;
    return [range, number];
}

function makeCombo(control) {
    const select = element('select', {
        class: 'combo',
        id: 'p' + control.param.id + '-input',
        'aria-describedby': 'p' + control.param.id + '-help'
    });
    const options = control.param.choices.map(c => element('option', {value: c.index}));
    select.append(...options);
    select.addEventListener('change', () => keep(control, Number(select.value)));
    control.show = value => {
        select.value = String(value);
        // A stored value the ISP does not offer is shown as such, not as a choice.
        if (select.value !== String(value)) select.selectedIndex = -1;
    };
    control.relabelChoices = () => control.param.choices.forEach((c, i) => {
        options[i].textContent = choiceLabel(control.param, c.index);
    });
    control.busy = () => false;
    return [select];
}

function makeSwitch(control) {
    const box = element('input', {
        type: 'checkbox',
        class: 'switch',
        id: 'p' + control.param.id + '-input',
        'aria-describedby': 'p' + control.param.id + '-help'
    });
    const state = element('span', {class: 'state', 'aria-hidden': 'true'});
    box.addEventListener('change', () => keep(control, box.checked ? 1 : 0));
    control.show = value => {
        box.checked = value !== 0;
        state.textContent = choiceLabel(control.param, value);
    };
    control.busy = () => false;
    return [element('span', {class: 'toggle'}, box, element('span', {class: 'track'})), state];
}

function makeNumber(control) {
    const number = element('input', {
        type: 'number',
        class: 'number',
        step: 1,
        id: 'p' + control.param.id + '-input',
        'aria-describedby': 'p' + control.param.id + '-help'
    });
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
    const control =
        {param, value: param.current, chain: Promise.resolve(), pendingPreview: null, sent: 0};
    const make = param.type === 'slider' && param.range ? makeSlider :
        param.type === 'combo' && param.choices         ? makeCombo :
        param.type === 'switch'                         ? makeSwitch :
                                                          makeNumber;
    const id = 'p' + param.id;
    const inputs = make(control);
    const name = element('span', {class: 'text'});
    const unit = element('span', {class: 'unit'});
    const label =
        element('label', {class: 'name', id: id + '-label', 'for': id + '-input'}, name, unit);
    const help = element('span', {class: 'help', id: id + '-help'});
    const mark = element('span', {class: 'unsaved-mark'});
    control.undo = element('button', {type: 'button', class: 'undo'});
    control.undo.addEventListener('click', () => keep(control, page.saved.values[param.id]));
    control.factory = element('button', {type: 'button', class: 'set-factory'});
    control.factory.addEventListener('click', () => keep(control, param.factory));
    control.message = element('span', {class: 'message'});
    // Why a control that does not apply now is greyed out; its value stays in sight.
    control.needs = element('span', {class: 'needs', id: id + '-needs', hidden: ''});
    control.inputs =
        inputs.flatMap(n => n.matches('input, select') ? [n] : [...n.querySelectorAll('input')]);
    for (const input of control.inputs)
        input.setAttribute('aria-describedby', id + '-help ' + id + '-needs');
    control.row = element(
        'div', {class: 'param', 'data-key': param.id, 'data-type': param.type || ''},
        element('div', {class: 'label'}, label, help, control.needs),
        element('div', {class: 'control'}, ...inputs),
        element('div', {class: 'actions'}, mark, control.undo, control.factory), control.message);
    control.relabel = () => {
        const text = paramText(param.id);
        name.textContent = labelOf(param);
        label.classList.toggle('fallback', !text || text.label.fallback);
        unit.textContent = text && text.unit ? ' (' + text.unit + ')' : '';
        help.textContent = text ? text.help : '';
        mark.textContent = '● ' + word('unsaved');
        if (control.relabelChoices) control.relabelChoices();
        show(control, control.value);
    };
    control.relabel();
    return control;
}

// The undo and factory value buttons, shown only where they would change something.
function showActions(control) {
    const param = control.param;
    const saved = page.saved.values[param.id];
    const unsaved = !page.saved.factory && saved !== undefined && control.value !== saved;
    control.row.classList.toggle('unsaved', unsaved);
    control.undo.hidden = !unsaved;
    control.undo.textContent = word('undo') + ': ' + valueText(param, saved);
    control.undo.title = word('undo_help');
    control.factory.hidden = param.factory === null || control.value === param.factory;
    control.factory.textContent = word('factory_value') + ': ' + valueText(param, param.factory);
    control.factory.title = word('factory_value_help');
}

function show(control, value) {
    control.value = value;
    if (value !== null) control.show(value);
    showActions(control);
    showNeeds();
}

// A condition of the camera's table of controls: the other key holds one of
// the choices under "is", or none of those under "not".
function conditionHolds(condition) {
    const other = page.controls.get(condition.key);
    if (!other || other.value === null || other.value === undefined) return true;
    const listed = (condition.is || condition.not).includes(other.value);
    return condition.not ? !listed : listed;
}

// "applies when Exposure mode is Manual or Shutter priority", in the page's language.
function needsText(param) {
    const joined = (parts, key) =>
        parts.reduce((a, b) => word(key).replace('{0}', a).replace('{1}', b));
    const conditions = param.needs.map(c => {
        const other = page.controls.get(c.key);
        if (!other) return String(c.key);
        const choices = joined((c.is || c.not).map(i => choiceLabel(other.param, i)), 'needs_or');
        return fillWords(
            word(c.not ? 'needs_not' : 'needs_is'), {key: labelOf(other.param), choices});
    });
    return fillWords(word('needs'), {conditions: joined(conditions, 'needs_and')});
}

function showNeeds() {
    for (const control of page.all) {
        if (!control.param.needs) continue;
        const inactive = !control.param.needs.every(conditionHolds);
        control.row.classList.toggle('inactive', inactive);
        for (const input of control.inputs) input.disabled = inactive;
        control.needs.hidden = !inactive;
        control.needs.textContent = inactive ? needsText(control.param) : '';
    }
}

function refuse(control, reason) {
    control.row.classList.add('refused');
    control.message.textContent = '✗ ' + word('refused') + ': ' + reason;
    announce(labelOf(control.param) + ': ' + word('refused') + ': ' + reason);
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

// The scheme window as it would be with this value, by the camera's rule:
// within the day, start before end, each minute within its hour.
function windowFault(control, value) {
    const rule = page.window;
    if (!rule || !rule.keys.includes(control.param.id)) return '';
    const [startHour, startMinute, endHour, endMinute] = rule.keys.map(key => {
        const other = page.controls.get(key);
        return key === control.param.id ? value : (other ? other.value : 0);
    });
    const [start, end] = [startHour * 100 + startMinute, endHour * 100 + endMinute];
    const shown = ' (' + hhmm([startHour, startMinute]) + ' – ' + hhmm([endHour, endMinute]) + ')';
    if (start > rule.dayEnd || end > rule.dayEnd) return word('window_day') + shown;
    if (start >= end) return word('window_order') + shown;
    if (startMinute > rule.lastMinute || endMinute > rule.lastMinute)
        return word('window_minute') + shown;
    return '';
}

// A window that would be refused is said while it is typed, before it is sent.
function checkTyped(control, text) {
    const fault = text === '' ? '' : windowFault(control, Number(text));
    if (fault)
        refuse(control, fault);
    else
        accept(control);
}

async function send(control, value, keepIt) {
    const fault = keepIt ? windowFault(control, value) : '';
    if (fault) {
        refuse(control, fault);
        show(control, control.value);
        return;
    }
    control.sent += 1;
    try {
        const answer =
            await api('POST', 'params', {pairs: [{key: control.param.id, value}], keep: keepIt});
        accept(control);
        show(control, answer.params[0].value);
        if (keepIt) {
            announce(
                labelOf(control.param) + ' ' + word('changed') + ' ' +
                valueText(control.param, control.value));
            markUnsaved();
        }
    } catch (e) {
        if (e instanceof Offline) return goneOffline();
        refuse(control, e.message);
        await reread([control], true);  // the refused value springs back to the module's
    }
}

function preview(control, value) {
    const queued = control.pendingPreview !== null;
    control.pendingPreview = value;
    if (queued || windowFault(control, value)) return;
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

// Controls the user is moving keep what they show, unless forced.
async function reread(controls, force) {
    const keys = [...new Set(controls.map(c => c.param.id))];
    if (keys.length === 0) return;
    // An answer sent for a change made meanwhile is newer than this read.
    const sent = controls.map(c => c.sent);
    const answer = await api('GET', 'params?keys=' + keys.join(','));
    const values = new Map(answer.params.map(p => [p.id, p.value]));
    for (const [n, control] of controls.entries()) {
        const idle = !control.busy() && control.pendingPreview === null && control.sent === sent[n];
        if (values.has(control.param.id) && (force || idle)) {
            show(control, values.get(control.param.id));
        }
    }
}

// Values a client changed, this page included: shown at once, except on a
// control the user is moving.
function showChanged(params) {
    const values = new Map(params.map(p => [p.id, p.value]));
    for (const control of page.all) {
        const idle = !control.busy() && control.pendingPreview === null;
        if (values.has(control.param.id) && idle) show(control, values.get(control.param.id));
    }
    markUnsaved();
}

// What flash holds for the scheme in force, for the unsaved marks.
async function readSaved() {
    page.saved = await api('GET', 'saved');
    for (const control of page.all) showActions(control);
    markUnsaved();
}

function anyUnsaved() {
    return page.all.some(c => c.row.classList.contains('unsaved'));
}

function markUnsaved() {
    for (const tab of page.tabs) {
        const unsaved = !!tab.panel.querySelector('.param.unsaved');
        tab.button.classList.toggle('unsaved', unsaved);
        tab.mark.textContent = unsaved ? ' ● ' + word('unsaved') : '';
    }
    const flush = document.getElementById('flush');
    const unsaved = anyUnsaved();
    flush.classList.toggle('unsaved', unsaved);
    flush.textContent = unsaved ? '● ' + word('save_unsaved') : word('save');
}

// --- tabs (the WAI-ARIA tabs pattern) ---------------------------------------

function selectTab(key, focus) {
    for (const tab of page.tabs) {
        const chosen = tab.key === key;
        tab.button.setAttribute('aria-selected', String(chosen));
        tab.button.tabIndex = chosen ? 0 : -1;
        tab.panel.hidden = !chosen;
        if (chosen && focus) tab.button.focus();
    }
}

function onTabKey(event) {
    const at = page.tabs.findIndex(t => t.button === document.activeElement);
    if (at < 0) return;
    const last = page.tabs.length - 1;
    const to = {
        ArrowRight: at === last ? 0 : at + 1,
        ArrowLeft: at === 0 ? last : at - 1,
        Home: 0,
        End: last
    }[event.key];
    if (to === undefined) return;
    event.preventDefault();
    selectTab(page.tabs[to].key, true);
}

async function drawStyle() {
    const style = await api('GET', 'style');
    page.window = style.window;
    page.device = style.device || '';
    document.getElementById('device').textContent =
        page.device ? word('device_' + page.device) : '';
    const tabs = document.getElementById('tabs');
    const panels = document.getElementById('panels');
    tabs.replaceChildren();
    panels.replaceChildren();
    page.controls.clear();
    page.all = [];
    page.tabs = [];
    for (const [n, tab] of style.tabs.entries()) {
        const label = element('span', {class: 'text'});
        const mark = element('span', {class: 'tab-mark'});
        const button = element(
            'button', {
                type: 'button',
                class: 'tab-button',
                role: 'tab',
                id: 'tab-' + n,
                'aria-controls': 'panel-' + n,
                'data-tab': tab.key
            },
            label, mark);
        button.addEventListener('click', () => selectTab(tab.key, false));
        tabs.append(button);
        const panel = element('section', {
            class: 'tab',
            'data-tab': tab.key,
            role: 'tabpanel',
            id: 'panel-' + n,
            'aria-labelledby': 'tab-' + n
        });
        for (const param of tab.params) {
            const control = makeControl(param);
            panel.append(control.row);
            page.all.push(control);
            if (!page.controls.has(param.id)) page.controls.set(param.id, control);
        }
        panels.append(panel);
        const text = page.texts.tabs.get(tab.key);
        page.tabs.push(
            {key: tab.key, name: text ? text.name : tab.key, button, panel, label, mark});
    }
    relabel();
    if (page.tabs.length) selectTab(page.tabs[0].key, false);
    document.body.dataset.ready = 'true';
}

// --- the scheme bar ---------------------------------------------------------

function pad(n) {
    return String(n).padStart(2, '0');
}

function hhmm([hour, minute]) {
    return pad(hour) + ':' + pad(minute);
}

// A scheme chosen by hand holds only in fixed mode, so the page sets that
// mode first and says so.
async function chooseScheme(scheme, label) {
    const switched = page.mode !== 'fixed';
    await action(async () => {
        if (switched) await api('POST', 'mode', {mode: 'fixed'});
        await api('POST', 'scheme', {scheme});
        return {
            answer:
                label + ' ' + word('scheme_chosen') + (switched ? '. ' + word('auto_to_fixed') : '')
        };
    });
}

function schemeButton(scheme, label, window, inForce, title) {
    const button = element(
        'button', {
            type: 'button',
            class: 'scheme' + (inForce ? ' in-force' : ''),
            'data-scheme': scheme,
            'aria-pressed': String(inForce),
            title
        },
        label, element('span', {class: 'window'}, window));
    if (inForce) button.append(element('span', {class: 'in-force-mark'}, '✓ ' + word('in_force')));
    button.addEventListener('click', () => chooseScheme(scheme, label));
    return button;
}

// Which scheme is in force and why, in the page's words, from the camera's figures.
function schemeReason(answer) {
    const fill = (key, values) => fillWords(word(key), values);
    const name = s => (s === answer.factory ? word('factory') : word('scheme') + ' ' + s);
    if (answer.mode !== 'auto') return fill('why_fixed', {scheme: name(answer.current)});
    const time = answer.time.slice(0, 5);
    const judged = answer.windows.find(w => w.scheme === answer.judged);
    const why = judged ? fill('why_window', {
        time,
        window: hhmm(judged.start) + '–' + hhmm(judged.end),
        scheme: name(judged.scheme)
    }) :
                         fill('why_none', {time});
    return answer.judged === answer.current ?
        why :
        fill('why_pending', {why, scheme: name(answer.current)});
}

// The scheme bar: each scheme's window, the one in force, and why.
async function drawSchemes() {
    const answer = await api('GET', 'schemes');
    const bar = document.getElementById('schemes');
    bar.replaceChildren();
    for (const w of answer.windows) {
        const window =
            hhmm(w.start) + '–' + hhmm(w.end) + (w.enabled ? '' : ' (' + word('disabled') + ')');
        bar.append(schemeButton(
            w.scheme, word('scheme') + ' ' + w.scheme, window, w.scheme === answer.current,
            w.enabled ? '' : word('disabled')));
    }
    bar.append(
        schemeButton(answer.factory, word('factory'), '', answer.current === answer.factory, ''));
    document.getElementById('why').textContent = schemeReason(answer);
    document.getElementById('clock').textContent =
        answer.time + (answer.clock === 'simulated' ? ' (' + word('clock_simulated') + ')' : '');
    page.mode = answer.mode;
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
    await readSaved();
    await drawLog('isp-log');
    await drawLog('video-log');
}

async function action(run, done) {
    try {
        const answer = await run();
        tell(answer.answer || done, true);
    } catch (e) {
        if (e instanceof Offline) return goneOffline();
        tell(e.message, false);
    }
    await refresh();
}

// --- the camera gone and back -------------------------------------------------

function goneOffline() {
    if (page.offline) return;
    page.offline = true;
    document.body.classList.add('offline');
    document.getElementById('content').inert = true;
    const banner = document.getElementById('offline');
    banner.textContent = '⚠ ' + word('offline');
    banner.hidden = false;
}

// A camera that comes back may be a new process: everything is drawn again.
async function backOnline() {
    await drawLanguages();
    await loadTexts();
    await drawStyle();
    page.offline = false;
    document.body.classList.remove('offline');
    document.getElementById('content').inert = false;
    document.getElementById('offline').hidden = true;
    announce(word('online'));
}

async function poll() {
    try {
        if (page.offline) await backOnline();
        await refresh();
    } catch (e) {
        if (e instanceof Offline)
            goneOffline();
        else
            tell(e.message, false);
    }
    // The event stream may be back before the camera answers every read; it
    // stays quiet then, so a page still offline looks again by itself.
    if (page.offline) setTimeout(() => page.pollSoon(), OFFLINE_RETRY_MS);
}

function wire() {
    document.getElementById('mode').addEventListener(
        'change',
        event => action(
            () => api('POST', 'mode', {mode: event.target.value}),
            word(event.target.value === 'auto' ? 'mode_set_auto' : 'mode_set_fixed')));
    document.getElementById('flush').addEventListener(
        'click', () => action(async () => (await api('POST', 'flush'), {answer: word('saved')})));
    document.getElementById('last').addEventListener(
        'click', () => action(async () => (await api('POST', 'last'), {answer: word('dropped')})));
    document.getElementById('reset').addEventListener('click', async () => {
        if (!window.confirm(word('factory_reset_confirm'))) return;
        await action(async () => {
            await api('POST', 'reset');
            // A reset starts the module again: the host fills its texts anew, and the
            // style is built again from the ISP's answers.
            await loadTexts();
            await drawStyle();
            return {answer: word('reset_done')};
        });
    });
    document.getElementById('lang').addEventListener('change', async event => {
        page.lang = event.target.value;
        keepLanguage(page.lang);
        try {
            await loadTexts();
            relabel();
            await drawSchemes();
        } catch (e) {
            if (e instanceof Offline) goneOffline();
        }
    });
    document.getElementById('tabs').addEventListener('keydown', onTabKey);
    // On a phone the actions but saving fold away behind one button.
    document.getElementById('more').addEventListener('click', event => {
        const open = document.getElementById('actions').classList.toggle('open');
        event.target.setAttribute('aria-expanded', String(open));
    });
    wirePresets();
    // Unsaved values live in the camera's memory only: a power cut loses them.
    window.onbeforeunload = event => {
        if (!anyUnsaved()) return undefined;
        event.preventDefault();
        event.returnValue = word('unsaved_leave');
        return word('unsaved_leave');
    };
}

// Each event redraws what it changed; only a reload or a reset reads
// everything again.
async function onChange(name, data, pollSoon) {
    try {
        if (name === 'values') {
            showChanged(data.params || []);
            const rule = page.window;
            const windowKeys = rule ? [rule.enable, ...rule.keys] : [];
            if ((data.params || []).some(p => windowKeys.includes(p.id))) await drawSchemes();
            await drawLog('isp-log');
            await drawLog('video-log');
        } else if (name === 'scheme' || name === 'mode' || name === 'clock') {
            await drawSchemes();
        } else if (name === 'flush') {
            await readSaved();
        } else if (name === 'reset') {
            await drawStyle();
            await pollSoon();
        } else {
            await pollSoon();  // a reload, or events missed
        }
    } catch (e) {
        if (e instanceof Offline) goneOffline();
    }
}

async function start() {
    wire();
    try {
        await drawLanguages();
        await loadTexts();
        await drawStyle();
    } catch (e) {
        if (e instanceof Offline)
            goneOffline();
        else
            tell(word('no_style') + ': ' + e.message, false);
    }
    const pollSoon = coalesce(poll);
    page.pollSoon = pollSoon;
    let wasLive = false;
    listenForChanges({
        changed: (name, data) => onChange(name, data, pollSoon),
        poll: pollSoon,
        live: up => {
            document.body.dataset.stream = up ? 'live' : 'lost';
            if (!up)
                tell(word('stream_lost'), false);
            else if (wasLive)
                tell(word('stream_back'), true);
            wasLive = wasLive || up;
        },
    });
}

start();
