/*
 * Hosts a WebView2 web view inside a parent window, reaching the runtime through
 * WebView2Loader.dll next to the executable. webview2_view_factory loads the loader, builds a
 * webview2_view and calls start, which asks for an environment. When the environment arrives, a
 * controller is requested; when the controller arrives, the code configures settings, installs
 * event handlers, sizes and shows the view, and registers the page scripts, and the start page
 * opens once every script is registered. Every COM callback holds only a weak pointer to the view,
 * so events arriving after destruction are dropped. Requests under the private scheme are answered
 * from window_settings::serve, web messages go to the bridge hook, and navigation, new windows and
 * permissions go to the hooks and the shared policy.
 */
#include "webview2_view.hpp"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

#include "../../../log.hpp"
#include "../../../permission_policy.hpp"
#include "../wide_text.hpp"
#include "../web_view_rules.hpp"
#include "WebView2.h"
#include "com.hpp"
#include "environment_options.hpp"

namespace tapquarry::platform::win32 {
// Used in place of any page script that names a script world.
extern const std::string_view webview2_bridge_relay_script;
}

namespace tapquarry::platform::win32::webview2 {

namespace {

using create_environment_function = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
using runtime_version_function = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

using environment_created = callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                     &IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                                     ICoreWebView2Environment*>;
using controller_created = callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                    &IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                                    ICoreWebView2Controller*>;
using message_received = callback<ICoreWebView2WebMessageReceivedEventHandler,
                                  &IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                  ICoreWebView2WebMessageReceivedEventArgs*>;
using navigation_starting = callback<ICoreWebView2NavigationStartingEventHandler,
                                     &IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                     ICoreWebView2NavigationStartingEventArgs*>;
using new_window_requested = callback<ICoreWebView2NewWindowRequestedEventHandler,
                                      &IID_ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                      ICoreWebView2NewWindowRequestedEventArgs*>;
using permission_requested = callback<ICoreWebView2PermissionRequestedEventHandler,
                                      &IID_ICoreWebView2PermissionRequestedEventHandler, ICoreWebView2*,
                                      ICoreWebView2PermissionRequestedEventArgs*>;
using resource_requested = callback<ICoreWebView2WebResourceRequestedEventHandler,
                                    &IID_ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                    ICoreWebView2WebResourceRequestedEventArgs*>;
using content_loading = callback<ICoreWebView2ContentLoadingEventHandler,
                                 &IID_ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
                                 ICoreWebView2ContentLoadingEventArgs*>;
using process_failed = callback<ICoreWebView2ProcessFailedEventHandler, &IID_ICoreWebView2ProcessFailedEventHandler,
                                ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
using script_added = callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                              &IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT,
                              LPCWSTR>;
using script_done = callback<ICoreWebView2ExecuteScriptCompletedHandler,
                             &IID_ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;

// The loader beside the program, and the two entry points this layer uses.
struct loader {
  create_environment_function create_environment = nullptr;
  runtime_version_function runtime_version = nullptr;
};

// Loads the loader from the executable's own folder, resolves both entry points, then asks for the
// installed runtime version. Each failure fills failure with its problem kind and returns the same
// detail as an error, so the factory can both report it and fail.
result<loader> load_loader(runtime_failure& failure) {
  wchar_t own[MAX_PATH * 2];
  const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH * 2);
  std::wstring path(own, length);
  // Keeps everything up to and including the last separator. With no separator, npos + 1 wraps to
  // 0 and only the bare file name remains.
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"WebView2Loader.dll";
  // The function pointers taken below point into this module, so it stays loaded.
  HMODULE module = ::LoadLibraryW(path.c_str());
  if (!module) {
    failure = {runtime_problem::loader_missing, last_error_text("WebView2Loader.dll beside tapquarry.exe")};
    return error{failure.detail};
  }
  loader found;
  found.create_environment = reinterpret_cast<create_environment_function>(
      reinterpret_cast<void*>(::GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
  found.runtime_version = reinterpret_cast<runtime_version_function>(
      reinterpret_cast<void*>(::GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
  if (!found.create_environment || !found.runtime_version) {
    failure = {runtime_problem::loader_missing, "WebView2Loader.dll lacks its entry points"};
    return error{failure.detail};
  }
  co_string version;
  // A null folder asks about the installed runtime. A call that succeeds but returns a null string
  // still means no runtime, hence the second check.
  const HRESULT checked = found.runtime_version(nullptr, version.put());
  if (FAILED(checked) || !*version.put()) {
    failure = {runtime_problem::runtime_missing, "the Microsoft Edge WebView2 Runtime is not installed"};
    return error{failure.detail};
  }
  log_to_stdout("[deskapp] WebView2 Runtime " + narrow(version.get()));
  return found;
}

// The web view's profile: %LOCALAPPDATA%\<application identifier>.
result<std::wstring> user_data_folder(const std::string& app_identifier) {
  PWSTR base = nullptr;
  // KF_FLAG_CREATE creates the folder if it is missing. The buffer is freed whether or not the
  // lookup succeeded, since CoTaskMemFree accepts null.
  const HRESULT found = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &base);
  std::wstring folder = SUCCEEDED(found) && base ? std::wstring(base) : std::wstring();
  ::CoTaskMemFree(base);
  // An empty folder stands for any failure and is reported with the lookup's HRESULT.
  if (folder.empty()) return error{system_error_text("local application data folder", static_cast<unsigned long>(found))};
  return folder + L"\\" + widen(app_identifier);
}

// Only camera and microphone are told apart for the permission policy; every other kind, unknown
// ones included, maps to other.
permission_kind kind_of(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA:
      return permission_kind::camera;
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE:
      return permission_kind::microphone;
    default:
      return permission_kind::other;
  }
}

// A string the web view never filled reads as empty, because co_string::get returns L"" for null.
std::string string_of(const co_string& text) { return narrow(text.get()); }

// Owns the environment, controller and core web view, which arrive asynchronously. Until
// on_controller runs, m_view is null: the public methods then do nothing, except load_uri, which
// stores the address for later.
class webview2_view final : public embedded_view {
 public:
  webview2_view(HWND parent, const window_settings& settings, const window_hooks& hooks, loader runtime,
                failure_handler on_failure)
      : m_parent(parent), m_settings(settings), m_hooks(hooks), m_runtime(runtime),
        m_on_failure(std::move(on_failure)), m_alive(std::make_shared<webview2_view*>(this)) {}

  // Dropping m_alive first makes every later callback's lock fail, so no callback reaches a
  // half-destroyed object; the controller is closed afterwards.
  ~webview2_view() override {
    m_alive.reset();
    if (m_controller) m_controller->Close();
  }

  // Only begins the asynchronous chain. Success means the request was accepted; later failures
  // reach m_on_failure through fail.
  result<void> start() {
    auto folder = user_data_folder(m_settings.app_identifier);
    if (!folder) return folder.failure();
    auto options = make_environment_options(
        {widen(m_settings.private_scheme), widen(origin_without_slash(m_settings.page_origin))});
    std::weak_ptr<webview2_view*> alive = m_alive;
    // The temporary com_ptr releases the creator's reference when this statement ends. Under COM
    // rules, the runtime takes its own reference if it keeps the handler.
    const HRESULT started = m_runtime.create_environment(
        nullptr, folder.value().c_str(), options.get(),
        environment_created::make([alive](HRESULT status, ICoreWebView2Environment* environment) {
          if (auto self = alive.lock()) (*self)->on_environment(status, environment);
          return S_OK;
        }).get());
    if (FAILED(started)) return error{system_error_text("starting the WebView2 Runtime", static_cast<unsigned long>(started))};
    return {};
  }

  void set_bounds(const RECT& client_area) override {
    // The rectangle is kept so on_controller can apply it when the window was sized before the
    // controller existed.
    m_bounds = client_area;
    if (m_controller) m_controller->put_Bounds(client_area);
  }
  void take_focus() override {
    if (m_controller) m_controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }

  // Scripts before the web view exists have no page to run in: failures are ignored anyway.
  void evaluate_script(std::string_view script) override {
    if (!m_view) return;
    m_view->ExecuteScript(widen(script).c_str(), script_done::make([](HRESULT, LPCWSTR) { return S_OK; }).get());
  }
  // WebView2 has no script worlds: the relay lives in the page's world of the top frame.
  void evaluate_script_in_world(std::string_view, std::string_view script) override { evaluate_script(script); }
  void open_devtools() override {
    // DevTools open only when developer_extras is set, in line with configure_settings, which
    // disables them otherwise.
    if (m_view && m_settings.developer_extras) m_view->OpenDevToolsWindow();
  }
  // Before the view exists, the address replaces start_uri, so open_start_page goes to the latest
  // address requested.
  void load_uri(std::string_view uri) override {
    if (m_view) {
      m_view->Navigate(widen(uri).c_str());
    } else {
      m_settings.start_uri = std::string(uri);
    }
  }

 private:
  static std::string origin_without_slash(std::string origin) {
    if (!origin.empty() && origin.back() == '/') origin.pop_back();
    return origin;
  }

  // Every asynchronous failure is reported as start_failed, together with the system text for
  // status.
  void fail(HRESULT status, const char* what) {
    if (m_on_failure) m_on_failure({runtime_problem::start_failed, system_error_text(what, static_cast<unsigned long>(status))});
  }

  void on_environment(HRESULT status, ICoreWebView2Environment* environment) {
    // A success that delivers a null environment is still treated as a failure and reported as
    // E_FAIL.
    if (FAILED(status) || !environment) return fail(FAILED(status) ? status : E_FAIL, "creating the WebView2 environment");
    // The environment is only lent for the call, so a reference is added before adopt to make
    // m_environment an owner.
    environment->AddRef();
    m_environment = com_ptr<ICoreWebView2Environment>::adopt(environment);
    std::weak_ptr<webview2_view*> alive = m_alive;
    const HRESULT started = environment->CreateCoreWebView2Controller(
        m_parent, controller_created::make([alive](HRESULT created, ICoreWebView2Controller* controller) {
          if (auto self = alive.lock()) (*self)->on_controller(created, controller);
          return S_OK;
        }).get());
    // Only a failure to send the request is reported here; a failure to create the controller
    // arrives in on_controller instead.
    if (FAILED(started)) fail(started, "creating the web view");
  }

  void on_controller(HRESULT status, ICoreWebView2Controller* controller) {
    if (FAILED(status) || !controller) return fail(FAILED(status) ? status : E_FAIL, "creating the web view");
    // Same lending rule as for the environment: AddRef, then adopt.
    controller->AddRef();
    m_controller = com_ptr<ICoreWebView2Controller>::adopt(controller);
    com_ptr<ICoreWebView2> view;
    // Any failure to reach the core web view is reported as E_FAIL.
    if (FAILED(m_controller->get_CoreWebView2(view.put())) || !view) return fail(E_FAIL, "reaching the web view");
    m_view = view;
    // Settings and handlers are installed before the view is shown and before any navigation. This
    // way the first private-scheme request and the first navigation already meet their handlers.
    configure_settings();
    add_event_handlers();
    m_controller->put_Bounds(m_bounds);
    m_controller->put_IsVisible(TRUE);
    add_page_scripts();
  }

  void configure_settings() {
    com_ptr<ICoreWebView2Settings> settings;
    // Without a settings object the defaults stay in place, and no failure is reported.
    if (FAILED(m_view->get_Settings(settings.put())) || !settings) return;
    settings->put_AreDevToolsEnabled(m_settings.developer_extras ? TRUE : FALSE);
    settings->put_IsWebMessageEnabled(TRUE);
    // Host objects stay off, so traffic from the page to the host goes only through web messages,
    // which are enabled above.
    settings->put_AreHostObjectsAllowed(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
  }

  void add_event_handlers() {
    std::weak_ptr<webview2_view*> alive = m_alive;
    EventRegistrationToken token{};
    // The filter matches every URI of the private scheme in every resource context; a scheme named
    // x gives L"x:*".
    const auto filter = widen(m_settings.private_scheme) + L":*";
    m_view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    // Each handler captures only the weak pointer. An event after destruction does nothing and
    // still returns S_OK.
    m_view->add_WebResourceRequested(
        resource_requested::make([alive](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
          if (auto self = alive.lock()) (*self)->serve(args);
          return S_OK;
        }).get(),
        &token);
    m_view->add_WebMessageReceived(
        message_received::make([alive](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
          if (auto self = alive.lock()) (*self)->on_message(args);
          return S_OK;
        }).get(),
        &token);
    m_view->add_NavigationStarting(
        navigation_starting::make([alive](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
          if (auto self = alive.lock()) (*self)->judge_navigation(navigation_kind::main_frame_document, args);
          return S_OK;
        }).get(),
        &token);
    // Frame navigations go to the same judge but with their own kind, so the hook can treat frames
    // separately.
    m_view->add_FrameNavigationStarting(
        navigation_starting::make([alive](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
          if (auto self = alive.lock()) (*self)->judge_navigation(navigation_kind::frame_navigation, args);
          return S_OK;
        }).get(),
        &token);
    m_view->add_NewWindowRequested(
        new_window_requested::make([alive](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
          if (auto self = alive.lock()) (*self)->on_new_window(args);
          return S_OK;
        }).get(),
        &token);
    m_view->add_PermissionRequested(
        permission_requested::make([alive](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
          if (auto self = alive.lock()) (*self)->on_permission(args);
          return S_OK;
        }).get(),
        &token);
    // ContentLoading passes the view itself, and its Source supplies the address reported to
    // on_page_loaded.
    m_view->add_ContentLoading(
        content_loading::make([alive](ICoreWebView2* view, ICoreWebView2ContentLoadingEventArgs*) {
          if (auto self = alive.lock()) (*self)->on_document(view);
          return S_OK;
        }).get(),
        &token);
    m_view->add_ProcessFailed(
        process_failed::make([alive](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
          if (auto self = alive.lock()) (*self)->on_process_failed(args);
          return S_OK;
        }).get(),
        &token);
  }

  // Every script of the window settings, in order, in the top frame of the app's own documents;
  // the page opens once they are all in place.
  void add_page_scripts() {
    std::vector<std::string> scripts;
    for (const auto& script : m_settings.page_scripts) {
      // The relay written for WebKit's script world gives way to the WebView2 one.
      const std::string_view source = script.world.empty() ? std::string_view(script.source)
                                                           : webview2_bridge_relay_script;
      scripts.push_back(top_frame_only(source, m_settings.page_origin));
    }
    // The count is set before any completion can run. The start page opens when the last
    // completion, failed or not, brings it to zero; with three scripts, navigation happens in the
    // third handler.
    m_scripts_pending = scripts.size();
    // With no scripts nothing would ever count down, so the page opens at once.
    if (scripts.empty()) return open_start_page();
    std::weak_ptr<webview2_view*> alive = m_alive;
    for (const auto& script : scripts) {
      m_view->AddScriptToExecuteOnDocumentCreated(
          widen(script).c_str(), script_added::make([alive](HRESULT status, LPCWSTR) {
            auto self = alive.lock();
            if (!self) return S_OK;
            // A failed script is logged but still counts down, so one bad script does not keep the
            // page from opening.
            if (FAILED(status)) log_to_stdout("[deskapp] a page script could not be added to the web view");
            if (--(*self)->m_scripts_pending == 0) (*self)->open_start_page();
            return S_OK;
          }).get());
    }
  }

  // Navigates to start_uri as it stands at this moment, which load_uri may have changed.
  void open_start_page() { m_view->Navigate(widen(m_settings.start_uri).c_str()); }

  // Answers each filtered request. private_request_path yields a path for the URI checked against
  // the page origin, or nothing; serve turns that path into content, or nothing. Anything without
  // content becomes a 404 with no body.
  void serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
    com_ptr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(request.put())) || !request) return;
    co_string uri;
    request->get_Uri(uri.put());
    const auto path = private_request_path(string_of(uri), m_settings.page_origin);
    auto content = path && m_settings.serve ? m_settings.serve(*path) : std::nullopt;
    com_ptr<ICoreWebView2WebResourceResponse> response;
    if (!content) {
      m_environment->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", response.put());
    } else {
      // A missing body is served as zero bytes with status 200.
      const std::string_view body = content->body ? *content->body : std::string_view();
      // SHCreateMemStream copies the bytes into a new stream, and its single reference is adopted
      // here.
      auto stream = com_ptr<IStream>::adopt(
          ::SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
      const auto headers = L"Content-Type: " + widen(content->content_type);
      m_environment->CreateWebResourceResponse(stream.get(), 200, L"OK", headers.c_str(), response.put());
    }
    // If creating the response failed, no response is set.
    if (response) args->put_Response(response.get());
  }

  // Only the top frame's document reaches this event; WebView2 says which document it was.
  void on_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
    // The source URI goes to read_relayed_call together with the text. Messages that are not
    // strings are dropped.
    co_string source, text;
    args->get_Source(source.put());
    if (FAILED(args->TryGetWebMessageAsString(text.put()))) return;
    auto call = read_relayed_call(string_of(text), string_of(source));
    if (!call || !m_hooks.on_bridge_call) return;
    std::weak_ptr<webview2_view*> alive = m_alive;
    const long long reply_to = call->reply_to;
    // The reply callback may run later, so it rechecks both the weak pointer and m_view, then
    // posts the reply wrapped with the caller's reply_to as JSON.
    m_hooks.on_bridge_call(call->message, [alive, reply_to](std::string reply_json) {
      auto self = alive.lock();
      if (!self || !(*self)->m_view) return;
      (*self)->m_view->PostWebMessageAsJson(widen(relay_reply(reply_to, reply_json)).c_str());
    });
  }

  // Refuses unless a hook exists and answers allow, so a missing on_navigation cancels every
  // navigation.
  void judge_navigation(navigation_kind kind, ICoreWebView2NavigationStartingEventArgs* args) {
    co_string uri;
    args->get_Uri(uri.put());
    auto verdict = navigation_verdict::refuse;
    if (m_hooks.on_navigation) verdict = m_hooks.on_navigation(kind, string_of(uri));
    if (verdict != navigation_verdict::allow) args->put_Cancel(TRUE);
  }

  // The web view opens no windows of its own; web addresses go to the link opener.
  void on_new_window(ICoreWebView2NewWindowRequestedEventArgs* args) {
    // Handled is set first, so no new window opens whatever happens next; the hook's verdict is
    // not used.
    args->put_Handled(TRUE);
    co_string uri;
    args->get_Uri(uri.put());
    if (m_hooks.on_navigation) m_hooks.on_navigation(navigation_kind::new_window, string_of(uri));
  }

  // Every request is answered here: the camera and microphone for the app's own page only.
  void on_permission(ICoreWebView2PermissionRequestedEventArgs* args) {
    // If the kind cannot be read it stays UNKNOWN_PERMISSION, which kind_of maps to other.
    COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
    args->get_PermissionKind(&kind);
    co_string uri;
    args->get_Uri(uri.put());
    auto decision = decide_permission(kind_of(kind), string_of(uri));
    log_to_stdout(decision.log_line);
    // Every request gets an explicit allow or deny from decide_permission.
    args->put_State(decision.allowed ? COREWEBVIEW2_PERMISSION_STATE_ALLOW : COREWEBVIEW2_PERMISSION_STATE_DENY);
  }

  void on_document(ICoreWebView2* view) {
    co_string uri;
    view->get_Source(uri.put());
    if (m_hooks.on_page_loaded) m_hooks.on_page_loaded(string_of(uri));
  }

  // A browser process exit is reported through fail. A render process that exits or hangs gets its
  // page reloaded, and other kinds are ignored.
  void on_process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
    // Starts from the browser-exit kind, so a kind that cannot be read is treated as a browser
    // exit.
    COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
    args->get_ProcessFailedKind(&kind);
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
      fail(E_FAIL, "the WebView2 browser process ended");
    } else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED ||
               kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
      log_to_stdout("[deskapp] the page's process failed; loading the app again");
      m_view->Reload();
    }
  }

  HWND m_parent;
  window_settings m_settings;
  // Held by reference, so the hooks must outlive the view.
  const window_hooks& m_hooks;
  loader m_runtime;
  failure_handler m_on_failure;
  RECT m_bounds{};
  // Counts the script registrations still awaiting completion; add_page_scripts sets it.
  std::size_t m_scripts_pending = 0;
  com_ptr<ICoreWebView2Environment> m_environment;
  com_ptr<ICoreWebView2Controller> m_controller;
  com_ptr<ICoreWebView2> m_view;
  // Callbacks may arrive after the view is gone; they check this first.
  std::shared_ptr<webview2_view*> m_alive;
};

}  // namespace

// Each call loads the loader again and makes one view. The failure handler hears at once of a
// missing loader or runtime, or of a failed start, on top of the returned error; later failures
// reach it through the view.
view_factory webview2_view_factory(failure_handler on_failure) {
  return [on_failure](HWND parent, const window_settings& settings,
                      const window_hooks& hooks) -> result<std::unique_ptr<embedded_view>> {
    // start_failed is only the default; load_loader overwrites it with the problem it finds.
    runtime_failure failure{runtime_problem::start_failed, {}};
    auto runtime = load_loader(failure);
    if (!runtime) {
      if (on_failure) on_failure(failure);
      return runtime.failure();
    }
    auto view = std::make_unique<webview2_view>(parent, settings, hooks, runtime.value(), on_failure);
    if (auto started = view->start(); !started) {
      if (on_failure) on_failure({runtime_problem::start_failed, started.failure().message});
      return started.failure();
    }
    return std::unique_ptr<embedded_view>(std::move(view));
  };
}

}  // namespace tapquarry::platform::win32::webview2
