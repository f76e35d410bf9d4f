/* The page-side plug-in runtime. Each native plug-in becomes a member of
   __lumivastPlugins__ whose methods send calls to the native side:
   - a name beginning with "get" answers at once (the call waits for the native answer);
   - a name beginning with "async" returns a Promise, settled through pluginCallbacks;
   - any other name sends the call and returns nothing.
   The call's arguments travel as "args", an array, only when the caller gives some: a native
   method that takes arguments must be called with at least one. */
var __lumivastPlugins__ = (function () {
    'use strict';

    var callbacks = Object.create(null);
    var sequence = 0;

    function bridge() {
        return window.__quilletBridge__;
    }

    function newPromiseId() {
        sequence += 1;
        return 'p' + sequence.toString(36) + '-' + Math.random().toString(36).slice(2, 10);
    }

    function message(pluginName, methodName, args) {
        var body = {plugin: pluginName, method: methodName};
        if (args.length > 0) {
            body.args = args;
        }
        return body;
    }

    // A synchronous answer is text: "null", an error object literal or {"value": ...} JSON.
    function readAnswer(text) {
        if (text === null || text === undefined || text === 'null') {
            return {};
        }
        var error = /^\{error: '([\s\S]*)'\}$/.exec(text);
        if (error) {
            return {error: error[1]};
        }
        try {
            return JSON.parse(text);
        } catch (ex) {
            return {error: 'unreadable answer'};
        }
    }

    function valueOf(answer) {
        return answer && answer.value !== undefined ? answer.value : null;
    }

    function makeMethod(pluginName, methodName) {
        if (methodName.indexOf('get') === 0) {
            return function () {
                var channel = bridge();
                if (!channel) {
                    throw new Error('[QUILLET] no bridge');
                }
                var answer = readAnswer(channel.call(message(pluginName, methodName, Array.prototype.slice.call(arguments))));
                if (answer.error) {
                    throw new Error(answer.error);
                }
                return valueOf(answer);
            };
        }
        if (methodName.indexOf('async') === 0) {
            return function () {
                var args = Array.prototype.slice.call(arguments);
                return new Promise(function (resolve, reject) {
                    var channel = bridge();
                    if (!channel) {
                        reject(new Error('[QUILLET] no bridge'));
                        return;
                    }
                    var id = newPromiseId();
                    // The native side answers with an object: {value: ...} or {error: ...}.
                    callbacks[id] = function (answer) {
                        delete callbacks[id];
                        if (answer && answer.error) {
                            reject(new Error(answer.error));
                        } else {
                            resolve(valueOf(answer));
                        }
                    };
                    var body = message(pluginName, methodName, args);
                    body.promise_uuid = id;
                    channel.postMessage(body);
                });
            };
        }
        return function () {
            var channel = bridge();
            if (channel) {
                channel.postMessage(message(pluginName, methodName, Array.prototype.slice.call(arguments)));
            }
        };
    }

    var plugins = {
        pluginCallbacks: callbacks,
        add: function (description) {
            var plugin = {};
            Object.keys(description.methods).forEach(function (methodName) {
                if (methodName !== '_') {
                    plugin[methodName] = makeMethod(description.name, methodName);
                }
            });
            plugins[description.name] = plugin;
            return plugin;
        }
    };
    return plugins;
})();
window.__lumivastPlugins__ = __lumivastPlugins__;
