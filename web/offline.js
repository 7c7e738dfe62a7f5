// Keeps the page usable without the network and installable: registers the
// service worker (service_worker.js), which keeps this build's files. Where
// there is none (a file:// address, an old browser), the page is only
// without that.
'use strict';

if ('serviceWorker' in navigator && window.isSecureContext)
    window.addEventListener('load', () => {
        navigator.serviceWorker.register('service_worker.js').catch((e) => {
            console.warn(`the page will not open offline: ${e.message}`);
        });
    });
