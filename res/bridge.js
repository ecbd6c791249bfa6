// Runs in the program's own script world, apart from the page: reports the id of every clicked
// element to the program, writes the HTML the program hands over into the element it names, and
// tells when what it got has been drawn.
(function () {
  'use strict';
  new QWebChannel(qt.webChannelTransport, function (channel) {
    const host = channel.objects.host;
    document.addEventListener('click', function (event) {
      const source = event.target;
      const id = source && typeof source.id === 'string' ? source.id : '';
      host.OnDocumentClick(id);
    });
    host.elementHtmlSet.connect(function (id, html) {
      const element = document.getElementById(id);
      if (element) element.innerHTML = html;
    });
    host.tableRowsAppended.connect(function (id, rows) {
      const element = document.getElementById(id);
      const body = element && element.querySelector('table > tbody');
      if (body) body.insertAdjacentHTML('beforeend', rows);
    });
    // An animation frame callback runs before its frame is drawn, so the callback of the frame
    // after it runs once that frame is out. (Timers do not run here: the page has no script.)
    host.paintedSignalRequested.connect(function () {
      requestAnimationFrame(function () {
        requestAnimationFrame(function () { host.OnPainted(); });
      });
    });
    host.OnScriptReady();
  });
})();
