'use strict';
// Beyond loopback the page belongs to a signed-in user: a sign-out button, and
// a session that lapsed brings the sign-in page back. On loopback there is no
// session to ask for, and nothing shows.
(() => {
    const fetchOnce = window.fetch.bind(window);
    window.fetch = async (...request) => {
        const response = await fetchOnce(...request);
        if (response.status === 401) location.reload();
        return response;
    };
    fetchOnce('/api/session').then(r => r.ok ? r.json() : null).then(session => {
        if (!session || !session.user) return;
        const button = document.getElementById('sign-out');
        button.hidden = false;
        button.title = session.user;
        button.addEventListener('click', async () => {
            await fetchOnce(
                '/api/signout',
                {method: 'POST', headers: {'Content-Type': 'application/json'}, body: '{}'});
            location.reload();
        });
    }, () => {});
})();
