// Runs in the program's own script world, apart from the page: reports the id of every clicked
// element to the program and writes the HTML the program hands over into the element it names.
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
    host.OnScriptReady();
  });
})();
