'use strict';
// The sign-in page: served in place of any page until a user signs in, so a
// success reloads the address the browser asked for.
(async () => {
    let words = {};
    try {
        words = (await (await fetch('/api/signin')).json()).words || {};
    } catch (e) {
        // The built-in English words stay.
    }
    for (const node of document.querySelectorAll('[data-word]'))
        if (words[node.dataset.word]) node.textContent = words[node.dataset.word];
    if (words.sign_title) document.title = words.sign_title;
    const answer = document.getElementById('signin-answer');
    document.getElementById('signin-form').addEventListener('submit', async event => {
        event.preventDefault();
        const field = id => document.getElementById(id).value;
        answer.textContent = '';
        let response;
        try {
            response = await fetch('/api/signin', {
                method: 'POST',
                headers: {'Content-Type': 'application/json'},
                body: JSON.stringify({user: field('user'), password: field('password')}),
            });
        } catch (e) {
            answer.textContent = words.sign_offline || 'The camera does not answer.';
            return;
        }
        if (response.ok) {
            location.reload();
            return;
        }
        const body = await response.json().catch(() => ({}));
        const wait =
            (words.sign_wait || 'Try again in {s} s.').replace('{s}', body.retryAfter || 1);
        answer.textContent =
            (response.status === 401 ? (words.sign_wrong || body.error) + ' ' : '') + wait;
        document.getElementById('password').value = '';
    });
})();
