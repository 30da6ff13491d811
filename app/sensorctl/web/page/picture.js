'use strict';
// The live picture: the camera's multipart JPEG stream while the page is in
// view, none while it is hidden, so that the camera renders only for a page
// someone looks at. A press grows or shrinks it.
(function () {
    const live = document.getElementById('live');
    const size = document.getElementById('picture-size');
    const kStream = '/api/stream.mjpeg?width=640&height=360&fps=10';
    let retry = null;

    function watch() {
        clearTimeout(retry);
        if (document.hidden) live.removeAttribute('src');
        else live.src = kStream + '&t=' + Date.now();
    }

    // A stream that broke (the camera restarted, the network dropped) is asked for again.
    live.addEventListener('error', () => {
        if (!document.hidden) retry = setTimeout(watch, 2000);
    });
    document.addEventListener('visibilitychange', watch);
    size.addEventListener('click', () => {
        size.setAttribute('aria-pressed', size.getAttribute('aria-pressed') === 'true' ? 'false' : 'true');
    });
    watch();
})();
