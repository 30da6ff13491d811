'use strict';
// The sign-in page: served in place of any page until a user signs in, so a
// success reloads the address the browser asked for. Its language is the
// settings page's: the one chosen there, else the browser's, with the same menu.
(async () => {
    let words = {};
    const menu = document.getElementById('lang');
    const load = async lang => {
        try {
            const answer =
                await (
                    await fetch('/api/signin' + (lang ? '?lang=' + encodeURIComponent(lang) : '')))
                    .json();
            words = answer.words || {};
            return answer;
        } catch (e) {
            return {};  // the built-in English words stay
        }
    };
    const show = answer => {
        for (const node of document.querySelectorAll('[data-word]'))
            if (words[node.dataset.word]) node.textContent = words[node.dataset.word];
        if (words.sign_title) document.title = words.sign_title;
        if (answer.language) {
            document.documentElement.lang = answer.language.tag || 'en';
            menu.value = String(answer.language.id);
        }
    };
    let answer = await load('');
    const languages = answer.languages || [];
    fillLanguageMenu(menu, languages);
    document.getElementById('lang-choice').hidden = languages.length === 0;
    const chosen = chosenLanguage(languages);
    if (chosen && (!answer.language || String(answer.language.id) !== chosen))
        answer = await load(chosen);
    show(answer);
    menu.addEventListener('change', async () => {
        keepLanguage(menu.value);
        show(await load(menu.value));
    });
    const reply = document.getElementById('signin-answer');
    document.getElementById('signin-form').addEventListener('submit', async event => {
        event.preventDefault();
        const field = id => document.getElementById(id).value;
        reply.textContent = '';
        let response;
        try {
            response = await fetch('/api/signin', {
                method: 'POST',
                headers: {'Content-Type': 'application/json'},
                body: JSON.stringify({user: field('user'), password: field('password')}),
            });
        } catch (e) {
            reply.textContent = words.sign_offline || 'The camera does not answer.';
            return;
        }
        if (response.ok) {
            location.reload();
            return;
        }
        const body = await response.json().catch(() => ({}));
        const wait = fillWords(words.sign_wait || 'Try again in {s} s.', {s: body.retryAfter || 1});
        // A wrong password says so and how long to wait; any other refusal in its own words.
        reply.textContent = response.status === 401 ?
            (words.sign_wrong || body.error) + ' ' + wait :
            refusalText(answerReason(body, response), words);
        document.getElementById('password').value = '';
    });
})();
