'use strict';
// Settings that leave the camera: every scheme downloaded as one file, and a
// file uploaded, checked by the camera in a dry run, shown change by change,
// and imported only once the user confirms.

const upload = {
    text: null
};

function byId(id) {
    return document.getElementById(id);
}

async function downloadPreset() {
    let response;
    try {
        response = await fetch('/api/preset');
    } catch (e) {
        return goneOffline();
    }
    const text = await response.text();
    let preset = {};
    try {
        preset = JSON.parse(text);
    } catch (e) {
        preset = {error: response.status + ' ' + response.statusText};
    }
    if (!response.ok)
        return tell(refusalText(answerReason(preset, response), page.texts.common), false);
    const found = /filename="([^"]+)"/.exec(response.headers.get('Content-Disposition') || '');
    const name = found ? found[1] : 'settings.json';
    const link = element(
        'a',
        {href: URL.createObjectURL(new Blob([text], {type: 'application/json'})), download: name});
    document.body.append(link);
    link.click();
    link.remove();
    // Revoked once the browser has taken the file, not before.
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    const unsaved = (preset.unsaved || []).length ? ' ' + word('preset_downloaded_unsaved') : '';
    tell(word('preset_downloaded') + ': ' + name + unsaved, true);
}

function changeItem(change) {
    const control = page.controls.get(change.id);
    const param = control ? control.param : {id: change.id, name: String(change.id)};
    const before = change.before === null ? '–' : valueText(param, change.before);
    return element(
        'li', {},
        word('scheme') + ' ' + change.scheme + ' · ' + labelOf(param) + ': ' + before + ' → ' +
            valueText(param, change.after));
}

// The dry run's report, or the refusal with its reason; only a report can be confirmed.
function showReport(report, refusal) {
    const summary = byId('upload-summary');
    summary.className = report ? '' : 'bad';
    const counted = report && report.changes.length ?
        report.changes.length + ' ' + word('preset_changes') :
        word('preset_no_changes');
    summary.textContent = report ? (report.product ? report.product + ': ' : '') + counted :
                                   word('preset_refused') + ': ' + refusal;
    byId('upload-changes').replaceChildren(...(report ? report.changes.map(changeItem) : []));
    const skipped = report ? report.skippedReasons : [];
    byId('upload-skipped')
        .replaceChildren(
            ...skipped.map(reason => element('li', {}, refusalText(reason, page.texts.common))));
    byId('upload-skipped').hidden = byId('upload-skipped-title').hidden = skipped.length === 0;
    byId('upload-confirm').hidden = !report;
    byId('upload-report').hidden = false;
    byId('upload-title').focus();
}

function closeReport() {
    byId('upload-report').hidden = true;
    upload.text = null;
    byId('upload').focus();
}

async function checkUpload(input) {
    const file = input.files[0];
    input.value = '';  // the same file may be chosen again
    if (!file) return;
    try {
        // Sent compact: a file's indentation is no part of the settings, and
        // the server takes small bodies only.
        const text = new TextDecoder('utf-8', {fatal: true}).decode(await file.arrayBuffer());
        upload.text = JSON.stringify(JSON.parse(text));
    } catch (e) {
        return showReport(null, word('preset_not_json'));
    }
    try {
        showReport(await api('POST', 'preset/check', upload.text), '');
    } catch (e) {
        if (e instanceof Offline) return goneOffline();
        showReport(null, e.message);
    }
}

async function importUpload() {
    const text = upload.text;
    closeReport();
    await action(async () => {
        const done = await api('POST', 'preset/import', text);
        return {answer: word('preset_imported') + ' ' + done.written.join(', ')};
    });
}

function wirePresets() {
    byId('download').addEventListener('click', downloadPreset);
    byId('upload').addEventListener('click', () => byId('upload-file').click());
    byId('upload-file').addEventListener('change', event => checkUpload(event.target));
    byId('upload-confirm').addEventListener('click', importUpload);
    byId('upload-cancel').addEventListener('click', () => {
        closeReport();
        tell(word('preset_cancelled'), true);
    });
    byId('upload-report').addEventListener('keydown', event => {
        if (event.key !== 'Escape') return;
        event.preventDefault();
        byId('upload-cancel').click();
    });
}
