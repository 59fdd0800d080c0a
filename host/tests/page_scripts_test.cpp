// The scripts the host injects, run in a bare JavaScriptCore context (no display, no page).
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <memory>
#include <string>

#include "embedded.hpp"
#include "lib.hpp"

namespace tapquarry {
namespace {

struct js_context {
  std::unique_ptr<JSCContext, decltype(&g_object_unref)> context{jsc_context_new(), g_object_unref};

  // Evaluates and returns the result as text (JSON for objects); fails the test on an exception.
  std::string eval(const std::string& code) {
    JSCValue* value = jsc_context_evaluate(context.get(), code.c_str(), static_cast<gssize>(code.size()));
    if (auto* exception = jsc_context_get_exception(context.get())) {
      ADD_FAILURE() << jsc_exception_report(exception) << "\nin: " << code.substr(0, 200);
      jsc_context_clear_exception(context.get());
    }
    std::string text;
    if (jsc_value_is_null(value) || jsc_value_is_undefined(value)) {
      text = jsc_value_is_null(value) ? "null" : "undefined";
    } else {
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
  js.eval("var linkToOpen = " + std::string(embedded::link_rules_script) + ";" + R"(
    function click(options) {
      const link = options.link === null ? null
          : Object.assign({ href: 'https://example.org/page', target: '_blank' }, options.link || {});
      const event = Object.assign({ defaultPrevented: false, button: 0, metaKey: false, altKey: false,
                                    ctrlKey: false, shiftKey: false,
                                    target: { closest: (selector) => link } }, options.event || {});
      return linkToOpen(event);
    })");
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
    EXPECT_EQ(js.eval(std::string("click(") + c.options + ")"), c.expected) << c.name;
  }
}

// A stand-in for WebKit's message handler: records what the page sends and answers from a table.
constexpr const char* fake_channel = R"(
  var window = globalThis;
  var sent = [];
  var answers = {};
  window.webkit = { messageHandlers: { tapquarry: { postMessage(text) {
    sent.push(JSON.parse(text));
    const command = JSON.parse(text).command;
    return Promise.resolve(answers[command] || JSON.stringify({ ok: true, result: null }));
  } } } };
  var outcome = [];
)";

TEST(bridge_script, invoke_sends_token_command_and_args_and_resolves_the_reply) {
  js_context js;
  js.eval(fake_channel);
  js.eval(bridge_script("f00d"));
  js.eval(R"(answers.get_app_version = JSON.stringify({ ok: true, result: '1.6.32' });
             answers.nope = JSON.stringify({ ok: false, error: 'unknown command: nope' });
             __TAPQUARRY_HOST__.invoke('get_app_version').then((v) => outcome.push(v));
             __TAPQUARRY_HOST__.invoke('update_tray_status', { status: 'x' });
             __TAPQUARRY_HOST__.invoke('nope').catch((e) => outcome.push('rejected: ' + e.message));)");
  EXPECT_EQ(js.eval("JSON.stringify(sent)"),
            R"([{"token":"f00d","command":"get_app_version","args":{}},)"
            R"({"token":"f00d","command":"update_tray_status","args":{"status":"x"}},)"
            R"({"token":"f00d","command":"nope","args":{}}])");
  EXPECT_EQ(js.eval("JSON.stringify(outcome)"), R"(["1.6.32","rejected: unknown command: nope"])");
}

TEST(bridge_script, keeps_the_token_out_of_reach_of_page_code) {
  js_context js;
  js.eval(fake_channel);
  js.eval(bridge_script("f00d"));
  EXPECT_EQ(js.eval("String(__TAPQUARRY_HOST__.invoke).includes('f00d') || "
                    "String(__TAPQUARRY_HOST__.listen).includes('f00d') || "
                    "Object.keys(window).some((k) => String(window[k]).includes('f00d'))"),
            "false");
  // The object cannot be swapped for one that leaks calls elsewhere.
  js.eval("try { window.__TAPQUARRY_HOST__ = { invoke() {} }; } catch (e) {}");
  EXPECT_EQ(js.eval("typeof __TAPQUARRY_HOST__.listen"), "function");
}

TEST(bridge_script, listeners_get_events_until_they_unlisten) {
  js_context js;
  js.eval(fake_channel);
  js.eval(bridge_script("f00d"));
  js.eval(R"(var ticks = 0, hidden = 0, stop = null;
             __TAPQUARRY_HOST__.listen('mining://reward-tick', () => ticks++).then((u) => { stop = u; });
             __TAPQUARRY_HOST__.listen('mining://window-hidden', (payload) => { hidden++; outcome.push(payload); });
             __TAPQUARRY_HOST__.listen('mining://reward-tick', () => { throw new Error('bad listener'); });)");
  js.eval("var console = { error() {} };");
  js.eval(R"(__TAPQUARRY_HOST_EMIT__('mining://reward-tick', {});
             __TAPQUARRY_HOST_EMIT__('mining://window-hidden', {});)");
  EXPECT_EQ(js.eval("ticks + ',' + hidden"), "1,1");
  EXPECT_EQ(js.eval("JSON.stringify(outcome)"), "[{}]");
  js.eval("stop(); __TAPQUARRY_HOST_EMIT__('mining://reward-tick', {});");
  EXPECT_EQ(js.eval("ticks"), "1");
}

TEST(bridge_script, link_interception_sends_the_address_to_the_opener) {
  js_context js;
  js.eval(fake_channel);
  js.eval(bridge_script("f00d"));
  js.eval("var clickHandler = null; window.addEventListener = (type, handler) => { clickHandler = handler; };");
  js.eval(link_interception_script());
  js.eval(R"(var prevented = false;
             clickHandler({ defaultPrevented: false, button: 0, preventDefault() { prevented = true; },
                            target: { closest: () => ({ href: 'https://example.org/', target: '_blank' }) } });)");
  EXPECT_EQ(js.eval("prevented"), "true");
  EXPECT_EQ(js.eval("JSON.stringify(sent.map((m) => [m.command, m.args.url]))"),
            R"([["opener.open","https://example.org/"]])");
}

}  // namespace
}  // namespace tapquarry
