// The scripts the host injects, run in a bare JavaScriptCore context (no display, no page).
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <memory>
#include <string>

#include "embedded.hpp"
#include "lib.hpp"

namespace tapquarry {
namespace {

// Owns the context through g_object_unref. Every eval runs in the same context, so globals defined
// by one call stay visible to later calls.
struct js_context {
  std::unique_ptr<JSCContext, decltype(&g_object_unref)> context{jsc_context_new(), g_object_unref};

  // Evaluates and returns the result as text (JSON for objects); fails the test on an exception.
  std::string eval(const std::string& code) {
    JSCValue* value = jsc_context_evaluate(context.get(), code.c_str(), static_cast<gssize>(code.size()));
    // Clearing the exception lets the next eval start clean; the report shows at most the first
    // 200 characters of the code.
    if (auto* exception = jsc_context_get_exception(context.get())) {
      ADD_FAILURE() << jsc_exception_report(exception) << "\nin: " << code.substr(0, 200);
      jsc_context_clear_exception(context.get());
    }
    std::string text;
    // null and undefined are spelled out, so expectations can compare against the literal text
    // "null".
    if (jsc_value_is_null(value) || jsc_value_is_undefined(value)) {
      text = jsc_value_is_null(value) ? "null" : "undefined";
    } else {
      // Objects are turned into JSON and other values into strings without quotes, so an address
      // returned by the script compares equal to a bare literal.
      char* raw = jsc_value_is_object(value) ? jsc_value_to_json(value, 0) : jsc_value_to_string(value);
      text = raw ? raw : "";
      g_free(raw);
    }
    g_object_unref(value);
    return text;
  }
};

TEST(link_rules, take_over_only_primary_new_window_clicks_on_web_addresses) {
  js_context js;
  // The rules script is evaluated as an expression and bound to linkToOpen. click fakes the event:
  // left button, no modifiers, a link to an https address with target _blank, and any field
  // overridden by the row through Object.assign; link null makes closest find nothing.
  js.eval("var linkToOpen = " + std::string(embedded::link_rules_script) + ";" + R"(
    function click(options) {
      const link = options.link === null ? null
          : Object.assign({ href: 'https://example.org/page', target: '_blank' }, options.link || {});
      const event = Object.assign({ defaultPrevented: false, button: 0, metaKey: false, altKey: false,
                                    ctrlKey: false, shiftKey: false,
                                    target: { closest: (selector) => link } }, options.event || {});
      return linkToOpen(event);
    })");
  // The rows show that a same-window link still opens externally when ctrl or shift is held, that
  // only http(s), mailto and tel addresses pass, and that the scheme match ignores case.
  struct {
    const char* name;
    const char* options;
    const char* expected;
  } cases[] = {
      {"blank https", "{}", "https://example.org/page"},
      {"middle button", "{event: {button: 1}}", "null"},
      {"right button", "{event: {button: 2}}", "null"},
      {"meta held", "{event: {metaKey: true}}", "null"},
      {"alt held", "{event: {altKey: true}}", "null"},
      {"page handled it", "{event: {defaultPrevented: true}}", "null"},
      {"same window", "{link: {target: ''}}", "null"},
      {"named target", "{link: {target: 'other'}}", "null"},
      {"same window with ctrl", "{link: {target: ''}, event: {ctrlKey: true}}", "https://example.org/page"},
      {"same window with shift", "{link: {target: '_self'}, event: {shiftKey: true}}", "https://example.org/page"},
      {"ftp address", "{link: {href: 'ftp://example.org/file'}}", "null"},
      {"javascript address", "{link: {href: 'javascript:void(0)'}}", "null"},
      {"mailto", "{link: {href: 'mailto:help@example.org'}}", "mailto:help@example.org"},
      {"tel", "{link: {href: 'tel:+441234'}}", "tel:+441234"},
      {"upper-case scheme", "{link: {href: 'HTTP://example.org/'}}", "HTTP://example.org/"},
      {"no address", "{link: {href: ''}}", "null"},
      {"not in a link", "{link: null}", "null"},
      {"target without closest", "{event: {target: {}}}", "null"},
      {"no target", "{event: {target: null}}", "null"},
  };
  for (const auto& c : cases) {
    // The row name is streamed into the failure, so a failing row is identified.
    EXPECT_EQ(js.eval(std::string("click(") + c.options + ")"), c.expected) << c.name;
  }
}

// A stand-in for the window (DOM events) and WebKit's message handler: records what the relay
// sends and answers from a table. Page world and relay world share this one context here.
constexpr const char* fake_window = R"(
  var window = globalThis;
  window.top = window;
  var document = { URL: 'tapquarry://app/index.html' };
  var handlers = {};
  var events = [];
  window.addEventListener = (type, handler) => { (handlers[type] = handlers[type] || []).push(handler); };
  window.dispatchEvent = (event) => {
    events.push(event.type + ' ' + event.detail);
    (handlers[event.type] || []).forEach((handler) => handler(event));
    return true;
  };
  var CustomEvent = class { constructor(type, init) { this.type = type; this.detail = init.detail; } };
  var sent = [];
  var answers = {};
  window.webkit = { messageHandlers: { tapquarry: { postMessage(text) {
    sent.push(JSON.parse(text));
    const command = JSON.parse(text).command;
    return Promise.resolve(answers[command] || JSON.stringify({ ok: true, result: null }));
  } } } };
  var outcome = [];
)";

// The fake window comes first so the page scripts find window and webkit; then every page script
// runs in the order page_scripts returns them.
void load_bridge(js_context& js) {
  js.eval(fake_window);
  for (const auto& script : page_scripts()) js.eval(script.source);
}

TEST(bridge_script, calls_wait_for_the_token_then_carry_it_and_the_frame) {
  js_context js;
  load_bridge(js);
  // Calls made before any token is known are queued: sent stays empty until the token function
  // runs, then all three go out in call order with that token and the frame.
  js.eval(R"(answers.get_app_version = JSON.stringify({ ok: true, result: '1.6.32' });
             answers.nope = JSON.stringify({ ok: false, error: 'unknown command: nope' });
             __TAPQUARRY_HOST__.invoke('get_app_version').then((v) => outcome.push(v));)");
  EXPECT_EQ(js.eval("sent.length"), "0");
  js.eval(R"(__TAPQUARRY_BRIDGE_TOKEN__('f00d');
             __TAPQUARRY_HOST__.invoke('update_tray_status', { status: 'x' });
             __TAPQUARRY_HOST__.invoke('nope').catch((e) => outcome.push('rejected: ' + e.message));)");
  // The frame reports top true and the document URL from the fake window.
  const std::string frame = R"("frame":{"top":true,"url":"tapquarry://app/index.html"})";
  EXPECT_EQ(js.eval("JSON.stringify(sent)"),
            R"([{"token":"f00d","command":"get_app_version","args":{},)" + frame + "},"
            R"({"token":"f00d","command":"update_tray_status","args":{"status":"x"},)" + frame + "},"
            R"({"token":"f00d","command":"nope","args":{},)" + frame + "}]");
  // An answer with ok false becomes a rejection carrying the error text, while the queued version
  // call resolves with its result.
  EXPECT_EQ(js.eval("JSON.stringify(outcome)"), R"(["1.6.32","rejected: unknown command: nope"])");

  // The next page load's token replaces it.
  js.eval("__TAPQUARRY_BRIDGE_TOKEN__('beef'); __TAPQUARRY_HOST__.invoke('window_ready');");
  EXPECT_EQ(js.eval("sent[sent.length - 1].token"), "beef");
}

TEST(bridge_script, keeps_the_token_out_of_the_page_world) {
  js_context js;
  load_bridge(js);
  js.eval("__TAPQUARRY_BRIDGE_TOKEN__('f00d'); __TAPQUARRY_HOST__.invoke('get_app_version');");
  // What crosses between the page and the relay (DOM events any page script can watch) never
  // carries the token, and the page's own script never held it.
  EXPECT_EQ(js.eval("events.length > 1 && events.every((e) => !e.includes('f00d'))"), "true");
  EXPECT_EQ(embedded::bridge_script.find("__TAPQUARRY_BRIDGE_TOKEN__"), std::string_view::npos);
  // The object cannot be swapped for one that leaks calls elsewhere.
  js.eval("try { window.__TAPQUARRY_HOST__ = { invoke() {} }; } catch (e) {}");
  // The assignment sits in a try because it may throw; either way, listen still being a function
  // shows the original object stayed in place.
  EXPECT_EQ(js.eval("typeof __TAPQUARRY_HOST__.listen"), "function");
}

TEST(bridge_script, relay_stays_silent_without_the_host_channel) {
  js_context js;
  js.eval(fake_window);
  // Removing the message handler leaves the relay with no channel to the host.
  js.eval("delete window.webkit;");
  js.eval(std::string(embedded::bridge_relay_script));
  EXPECT_EQ(js.eval("typeof __TAPQUARRY_BRIDGE_TOKEN__"), "undefined");
}

TEST(bridge_script, listeners_get_events_until_they_unlisten) {
  js_context js;
  load_bridge(js);
  // stop receives the unlisten function that the first listen resolves with. The third listener
  // throws, to check that it does not stop the others.
  js.eval(R"(var ticks = 0, hidden = 0, stop = null;
             __TAPQUARRY_HOST__.listen('mining://reward-tick', () => ticks++).then((u) => { stop = u; });
             __TAPQUARRY_HOST__.listen('mining://window-hidden', (payload) => { hidden++; outcome.push(payload); });
             __TAPQUARRY_HOST__.listen('mining://reward-tick', () => { throw new Error('bad listener'); });)");
  // console is defined here, after registration, so the bridge has somewhere to report the
  // throwing listener.
  js.eval("var console = { error() {} };");
  js.eval(R"(__TAPQUARRY_HOST_EMIT__('mining://reward-tick', {});
             __TAPQUARRY_HOST_EMIT__('mining://window-hidden', {});)");
  // "1,1": the throwing listener did not block the counting one, and each event reached only
  // listeners for its own name.
  EXPECT_EQ(js.eval("ticks + ',' + hidden"), "1,1");
  EXPECT_EQ(js.eval("JSON.stringify(outcome)"), "[{}]");
  // After unlisten, a further tick no longer reaches the counter.
  js.eval("stop(); __TAPQUARRY_HOST_EMIT__('mining://reward-tick', {});");
  EXPECT_EQ(js.eval("ticks"), "1");
}

TEST(bridge_script, link_interception_sends_the_address_to_the_opener) {
  js_context js;
  load_bridge(js);
  // The interception is the first click listener the scripts registered on the fake window.
  js.eval("__TAPQUARRY_BRIDGE_TOKEN__('f00d'); var clickHandler = handlers.click[0];");
  js.eval(R"(var prevented = false;
             clickHandler({ defaultPrevented: false, button: 0, preventDefault() { prevented = true; },
                            target: { closest: () => ({ href: 'https://example.org/', target: '_blank' }) } });)");
  // The default navigation is prevented, and the address goes to the host as an opener.open
  // command.
  EXPECT_EQ(js.eval("prevented"), "true");
  EXPECT_EQ(js.eval("JSON.stringify(sent.map((m) => [m.command, m.args.url]))"),
            R"([["opener.open","https://example.org/"]])");
}

}  // namespace
}  // namespace tapquarry
