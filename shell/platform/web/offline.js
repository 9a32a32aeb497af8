// Offline play: the site's service worker (sw.js) is registered once the
// page has loaded, so that its first filling of the cache never competes
// with the game's own start. Pages opened from disk have none.
(function() {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  window.addEventListener('load', function() {
    navigator.serviceWorker.register('sw.js').catch(function(e) {
      console.warn('offline play unavailable: ' + e);
    });
  });
})();
