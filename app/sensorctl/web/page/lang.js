'use strict';
// The language a page opens in, the settings page and the sign-in page alike:
// the one the user chose, kept in this browser, else the first of the
// browser's languages (its Accept-Language, in order of weight) that the
// camera has, else the camera's own. And a refusal in that language's words.
const LANG_KEPT = 'sensorctl.lang';

// The camera's language nearest to a tag: the same tag, else the same language
// ("zh" finds zh-CN, "en-US" finds en).
function nearestLanguage(languages, tag) {
    const asked = String(tag || '').toLowerCase();
    const primary = t => t.toLowerCase().split(/[-_]/)[0];
    return languages.find(l => l.tag.toLowerCase() === asked) ||
        languages.find(l => asked && primary(l.tag) === primary(asked)) || null;
}

// An id of the list, or '' for the camera's own.
function chosenLanguage(languages) {
    let kept = null;
    try {
        kept = localStorage.getItem(LANG_KEPT);
    } catch (e) {
        // Storage refused (a private window): the browser's languages decide.
    }
    if (kept && languages.some(l => String(l.id) === kept)) return kept;
    for (const tag of navigator.languages || [navigator.language]) {
        const found = nearestLanguage(languages, tag);
        if (found) return String(found.id);
    }
    return '';
}

function keepLanguage(id) {
    try {
        localStorage.setItem(LANG_KEPT, id);
    } catch (e) {
        // Kept for this page only.
    }
}

// The menu of every language, each named in itself.
function fillLanguageMenu(menu, languages) {
    menu.replaceChildren(...languages.map(l => {
        const option = document.createElement('option');
        option.value = String(l.id);
        option.lang = l.tag;
        option.textContent = l.name;
        return option;
    }));
}

// Words with each {name} of args in its place; a brace that names none stays.
function fillWords(words, args) {
    return words.replace(
        /\{([a-z_]+)\}/g,
        (all, name) => Object.prototype.hasOwnProperty.call(args, name) ? args[name] : all);
}

// A refusal in the page's words: its code's words ("refusal_" and the code)
// with its arguments and the reason it wraps; the camera's English where the
// words lack the code.
function refusalText(reason, words) {
    const pattern = reason.code && words['refusal_' + reason.code];
    if (!pattern) return reason.text;
    const args = Object.assign({}, reason.args);
    if (reason.inner && reason.inner.length) args.why = refusalText(reason.inner[0], words);
    return fillWords(pattern, args);
}

// The reason of a refused request's answer: its code and arguments beside the English "error".
function answerReason(body, response) {
    return Object.assign(
        {}, body, {text: body.error || response.status + ' ' + response.statusText});
}
