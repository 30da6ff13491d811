'use strict';
// Changes pushed by the camera over Server-Sent Events, each handed to the
// page as it comes; a lost stream is shown, opened again, and polled slowly
// meanwhile so that the page never goes stale.

const EVENTS_RETRY_MS = 2000;     // opening a stream the browser gave up on
const EVENTS_FALLBACK_MS = 5000;  // the poll while no stream is open

// handlers.changed(name, data): an event came; handlers.poll(): reads everything
// again; handlers.live(up): the stream opened (true) or was lost (false).
function listenForChanges(handlers) {
    let source = null;
    let timer = null;
    let up = null;

    const pollEvery = ms => {
        clearTimeout(timer);
        timer = null;
        if (!ms) return;
        const tick = async () => {
            await handlers.poll();
            timer = setTimeout(tick, ms);
        };
        timer = setTimeout(tick, ms);
    };
    const show = isUp => {
        if (up === isUp) return;
        up = isUp;
        handlers.live(isUp);
        // What changed while the stream was down came with no event; a stream
        // just lost may mean the camera is gone, which a read shows at once.
        handlers.poll();
        pollEvery(isUp ? 0 : EVENTS_FALLBACK_MS);
    };
    const open = () => {
        source = new EventSource('/api/events');
        source.onopen = () => show(true);
        source.onerror = () => {
            show(false);
            // The browser retries by itself unless it closed the stream for good.
            if (source.readyState === EventSource.CLOSED) setTimeout(open, EVENTS_RETRY_MS);
        };
        source.onmessage = event => handlers.changed('message', parseEvent(event));
        for (const name of ['values', 'reload', 'scheme', 'mode', 'flush', 'reset', 'clock', 'missed'])
            source.addEventListener(name, event => handlers.changed(name, parseEvent(event)));
    };
    open();
}

// fn run again once after the run in progress, however often it was asked
// meanwhile: a burst of events costs two reads, not one each.
function coalesce(fn) {
    let running = null;
    let again = false;
    return () => {
        if (running) {
            again = true;
            return running;
        }
        running = (async () => {
            do {
                again = false;
                await fn();
            } while (again);
            running = null;
        })();
        return running;
    };
}

function parseEvent(event) {
    try {
        return JSON.parse(event.data);
    } catch (e) {
        return {};
    }
}
