// The page side of the bridge. The shell injects it into the top frame of its own pages before any
// page script, as `(<this function>)(config)`, with the labels, the per-page token, the base URL
// of local files and the console switch.
(function (config) {
  'use strict';
  if (window.top !== window || location.protocol + '//' + location.host !== config.origin) return;
  if (Object.prototype.hasOwnProperty.call(window, '__VELTRANO__')) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veltrano;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);

  function send(message) {
    message.token = config.token;
    return Promise.resolve(post(JSON.stringify(message))).then(function (text) {
      const answer = JSON.parse(text);
      if (answer.ok) return answer.value;
      throw answer.error;
    });
  }

  function invoke(name, args) {
    return send({ kind: 'invoke', name: String(name), args: args === undefined ? {} : args });
  }

  const handlers = new Map(); // event name -> Map(id -> handler)

  function listen(event, handler) {
    return invoke('event.listen', { event: event }).then(function (id) {
      let byId = handlers.get(event);
      if (!byId) handlers.set(event, (byId = new Map()));
      byId.set(id, handler);
      return id;
    });
  }

  function unlisten(event, id) {
    const byId = handlers.get(event);
    if (byId) byId.delete(id);
    return invoke('event.unlisten', { event: event, id: id }).then(function () {});
  }

  function deliver(message) {
    const byId = handlers.get(message.event);
    if (!byId) return;
    Array.from(byId).forEach(function (entry) {
      try {
        entry[1]({ event: message.event, payload: message.payload, id: entry[0] });
      } catch (error) {
        console.error(error);
      }
    });
  }

  function encodeSegment(segment) {
    return encodeURIComponent(segment).replace(/[!'()*]/g, function (c) {
      return '%' + c.charCodeAt(0).toString(16).toUpperCase();
    });
  }

  function convertFileSrc(path) {
    return config.fileBase + String(path).split('/').map(encodeSegment).join('/');
  }

  if (config.console) {
    const text = function (values) {
      return values
        .map(function (v) {
          if (typeof v === 'string') return v;
          if (v instanceof Error) return v.name + ': ' + v.message;
          try {
            return JSON.stringify(v);
          } catch (e) {
            return String(v);
          }
        })
        .join(' ');
    };
    const forward = function (level, values) {
      send({ kind: 'console', level: level, text: text(values) }).catch(function () {});
    };
    ['log', 'info', 'warn', 'error', 'debug'].forEach(function (level) {
      const original = console[level].bind(console);
      console[level] = function () {
        const values = Array.prototype.slice.call(arguments);
        original.apply(null, values);
        forward(level, values);
      };
    });
    window.addEventListener('error', function (e) {
      forward('error', ['Uncaught ' + e.message]);
    });
    window.addEventListener('unhandledrejection', function (e) {
      forward('error', ['Unhandled rejection', e.reason]);
    });
  }

  const hidden = { value: undefined, writable: false, configurable: false, enumerable: false };
  Object.defineProperty(window, '__VELTRANO_EVENT__', Object.assign({}, hidden, { value: deliver }));
  Object.defineProperty(
    window,
    '__VELTRANO__',
    Object.assign({}, hidden, {
      value: Object.freeze({
        windowLabel: config.windowLabel,
        webviewLabel: config.webviewLabel,
        invoke: invoke,
        listen: listen,
        unlisten: unlisten,
        convertFileSrc: convertFileSrc,
      }),
    }),
  );
})
