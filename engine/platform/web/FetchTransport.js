// The browser's side of FetchTransport: the exchange runs in the page and its end calls back into the
// program (skylarken_fetch_answer).
mergeInto(LibraryManager.library, {
  skylarken_fetch_start: function(id, url, timeoutMs, maxBody) {
    const address = UTF8ToString(url);
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), timeoutMs);
    Module.skylarkenFetches = Module.skylarkenFetches || {};
    Module.skylarkenFetches[id] = {controller, timer};
    const finish = (status, bytes, error) => {
      clearTimeout(timer);
      if (!Module.skylarkenFetches[id]) return; // cancelled
      delete Module.skylarkenFetches[id];
      const length = bytes ? bytes.length : 0;
      const body = _malloc(length + 1);
      if (length) HEAPU8.set(bytes, body);
      const errorText = error ? allocateUTF8(error) : 0;
      _skylarken_fetch_answer(id, status, body, length, errorText);
      _free(body);
      if (errorText) _free(errorText);
    };
    fetch(address, {method: "POST", body: "", redirect: "manual", cache: "no-store", signal: controller.signal})
      .then(async (response) => {
        if (response.type === "opaqueredirect") return finish(0, null, "redirect not followed");
        const bytes = new Uint8Array(await response.arrayBuffer());
        if (bytes.length > maxBody) return finish(response.status, null, "reply body larger than " + maxBody + " bytes");
        finish(response.status, bytes, response.status === 200 ? "" : "HTTP status " + response.status);
      })
      .catch((error) => finish(0, null, controller.signal.aborted ? "timed out" : String((error && error.message) || error)));
  },

  skylarken_fetch_abort: function(id) {
    const exchange = Module.skylarkenFetches && Module.skylarkenFetches[id];
    if (!exchange) return;
    delete Module.skylarkenFetches[id];
    clearTimeout(exchange.timer);
    exchange.controller.abort();
  },
});
