/*
 * Builds the app's one GTK window around a WebKitGTK web view and passes the view's events on to
 * the host's window_hooks. create_webkit_window constructs a webkit_window and then calls build.
 * build creates, in order, a web context with a per-app profile, the private scheme served by a
 * content_source, the bridge channel and page scripts, the view, the toplevel window and its
 * signal handlers, and then starts the first load. Each signal callback gets the webkit_window as
 * user data and runs host code inside without_exceptions. If that code does not finish, a default
 * answer stands: refuse, deny or error.
 */
#include "webkit_window.hpp"

#include <optional>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "../../log.hpp"
#include "../../permission_policy.hpp"
#include "callback_guard.hpp"
#include "engine_settings.hpp"
#include "gobject_ptr.hpp"
#include "web_automation.hpp"

namespace tapquarry::platform::gtk {

namespace {

// The signal detail "script-message-with-reply-received::tapquarry" connected in build must name
// this same channel, or bridge messages reach no handler.
constexpr const char* bridge_channel = "tapquarry";

// Yields <base>/<app_identifier>/webview; for example, base /home/u/.local/share and identifier
// app give /home/u/.local/share/app/webview. The returned string belongs to the caller.
gchar_ptr profile_directory(const gchar* base, const std::string& app_identifier) {
  return gchar_ptr(g_build_filename(base, app_identifier.c_str(), "webview", nullptr));
}

// Destroy notify for the heap copy of settings.serve given to the scheme registration. Rebuilding
// the unique_ptr deletes that copy when WebKit releases the scheme's user data.
void drop_content_source(gpointer data) {
  std::unique_ptr<content_source>(static_cast<content_source*>(data));
}

// Serves requests to the private origin from the table compiled into the host.
void serve_request(WebKitURISchemeRequest* request, gpointer data);

// Scheme callback registered in build. If serve_request does not complete, the request is still
// finished with a generic error, so every request gets an answer.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  bool answered = false;
  without_exceptions("content request", [&] {
    serve_request(request, data);
    answered = true;
  });
  if (!answered) {
    gerror_ptr failure(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "internal error"));
    webkit_uri_scheme_request_finish_error(request, failure.get());
  }
}

// A null path is asked for as "/". An empty content_source, or a lookup that returns no content,
// is answered with a not-found error.
void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& serve = *static_cast<const content_source*>(data);
  const gchar* path = webkit_uri_scheme_request_get_path(request);
  auto content = serve ? serve(path ? path : "/") : std::nullopt;
  if (!content) {
    gerror_ptr failure(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
    webkit_uri_scheme_request_finish_error(request, failure.get());
    return;
  }
  // A null body is served as an empty response of size 0.
  if (!content->body) content->body = std::make_shared<const std::string_view>();
  const auto size = static_cast<gint64>(content->body->size());
  // The bytes stay owned by the shared buffer; the GBytes holds one reference to it.
  using shared_body = std::shared_ptr<const std::string_view>;
  // The shared_ptr moves into a heap box whose address becomes the GBytes free-func data. The
  // lambda deletes the box when GLib frees the bytes, so the buffer lives as long as the stream
  // can read it.
  auto owner = std::make_unique<shared_body>(std::move(content->body));
  gbytes_ptr bytes(g_bytes_new_with_free_func(
      (*owner)->data(), (*owner)->size(),
      [](gpointer owned) { std::unique_ptr<shared_body>(static_cast<shared_body*>(owned)); }, owner.get()));
  // From here on the GBytes frees the box. Keeping it in the unique_ptr as well would delete it
  // twice.
  owner.release();
  gobject_ptr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  // The exact body size is passed as the stream length.
  gobject_ptr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content->content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Implements both window and web_view on one object, so view() returns *this. build must succeed
// before any other member is used, because m_view and m_window are null until then.
class webkit_window final : public window, public web_view {
 public:
  webkit_window(const window_settings& settings, window_hooks hooks)
      : m_label(settings.label), m_hooks(std::move(hooks)) {}

  // Disconnects every handler that carries this object as data from the content manager and the
  // toplevel, then destroys the toplevel together with the view it contains. Both pointers may
  // still be null if build returned early.
  ~webkit_window() override {
    if (m_content) g_signal_handlers_disconnect_by_data(m_content.get(), this);
    if (m_window) {
      g_signal_handlers_disconnect_by_data(m_window, this);
      gtk_widget_destroy(m_window);
    }
  }

  // Order follows dependencies: data manager, then context and its scheme registrations, then
  // content manager and settings, and the view last, because its construct properties take all of
  // them. The only error returned is a failed bridge registration.
  result<void> build(const window_settings& settings) {
    auto data_dir = profile_directory(g_get_user_data_dir(), settings.app_identifier);
    auto cache_dir = profile_directory(g_get_user_cache_dir(), settings.app_identifier);
    gobject_ptr<WebKitWebsiteDataManager> data_manager(WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.get(),
                     "base-cache-directory", cache_dir.get(), nullptr)));
    // The context takes its own reference to the data manager, so the local one can drop when
    // build ends.
    m_context.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    // The scheme must be registered before start_uri is loaded, so the first request already finds
    // this handler.
    webkit_web_context_register_uri_scheme(m_context.get(), settings.private_scheme.c_str(),
                                           on_scheme_request,
                                           std::make_unique<content_source>(settings.serve).release(),
                                           drop_content_source);
    auto* security = webkit_web_context_get_security_manager(m_context.get());
    // As a secure scheme, its pages count as a secure origin. As a CORS-enabled scheme, requests
    // across origins to it follow CORS rules instead of being refused outright.
    webkit_security_manager_register_uri_scheme_as_secure(security, settings.private_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                                settings.private_scheme.c_str());

    m_content.reset(webkit_user_content_manager_new());
    // The channel exists only in the relay's own script world: page code and other frames cannot
    // post to it at all.
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            m_content.get(), bridge_channel, settings.bridge_world.c_str())) {
      return error{"could not register the host bridge"};
    }
    // Connected with this object as data, which is how the destructor finds and disconnects the
    // handler.
    g_signal_connect(m_content.get(), "script-message-with-reply-received::tapquarry",
                     G_CALLBACK(&webkit_window::on_bridge_message), this);
    // Only documents of the app's own origin get the scripts, whatever the top frame shows.
    std::string origin_pattern = settings.page_origin + "*";
    const gchar* allow_list[] = {origin_pattern.c_str(), nullptr};
    // Each script is injected into the top frame at document start, before the page's own scripts
    // run. An empty world name means the page's world; any other name means that isolated world.
    for (const auto& page_script : settings.page_scripts) {
      auto* script =
          page_script.world.empty()
              ? webkit_user_script_new(page_script.source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr)
              : webkit_user_script_new_for_world(
                    page_script.source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, page_script.world.c_str(), allow_list,
                    nullptr);
      webkit_user_content_manager_add_script(m_content.get(), script);
      // The content manager holds its own reference, so this one is released.
      webkit_user_script_unref(script);
    }

    gobject_ptr<WebKitSettings> web_settings(webkit_settings_new());
    apply_engine_settings(m_context.get(), web_settings.get());
    webkit_settings_set_enable_developer_extras(web_settings.get(), settings.developer_extras);
    // The automation executable's adjustments run last, so they win if apply_engine_settings
    // touched the same settings.
    prepare_web_automation(web_settings.get());

    // is-controlled-by-automation can only be set at construction, so it is fixed here from
    // web_automation_enabled. The view starts as a floating widget, and m_window adopts it at
    // gtk_container_add.
    m_view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "user-content-manager",
        m_content.get(), "settings", web_settings.get(), "is-controlled-by-automation",
        web_automation_enabled() ? TRUE : FALSE, nullptr));
    // Must come after the view exists, because the automation-started handler hands this view to a
    // session.
    allow_web_automation(m_context.get(), m_view);

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    auto* window = GTK_WINDOW(m_window);
    gtk_window_set_title(window, settings.title.c_str());
    gtk_window_set_default_size(window, settings.width, settings.height);
    // Only min_width and min_height are read under GDK_HINT_MIN_SIZE; the other zeroed fields are
    // ignored.
    GdkGeometry limits{};
    limits.min_width = settings.min_width;
    limits.min_height = settings.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(window, settings.centred ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
    gtk_window_set_resizable(window, settings.resizable);
    gtk_window_set_decorated(window, settings.decorations);
    set_icon(settings);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    g_signal_connect(m_window, "delete-event", G_CALLBACK(&webkit_window::on_delete), this);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(&webkit_window::on_decide_policy), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(&webkit_window::on_load_changed), this);
    g_signal_connect(m_view, "permission-request", G_CALLBACK(&webkit_window::on_permission_request),
                     this);

    // Loading starts before the window is shown, so a window with visible false still loads its
    // page.
    webkit_web_view_load_uri(m_view, settings.start_uri.c_str());
    if (settings.visible) {
      gtk_widget_show_all(m_window);
      // focused has an effect only when the window is also shown here.
      if (settings.focused) gtk_window_present(window);
    }
    return {};
  }

  const std::string& label() const override { return m_label; }
  bool show() override {
    gtk_widget_show(m_window);
    return true;
  }
  bool hide() override {
    gtk_widget_hide(m_window);
    return true;
  }
  bool focus() override {
    // gtk_window_present() would also un-minimise: only a second launch does that.
    if (is_minimized()) return true;
    gtk_window_present(GTK_WINDOW(m_window));
    return true;
  }
  // Deiconifies and then presents, so the window is both restored and raised.
  bool unminimize() override {
    gtk_window_deiconify(GTK_WINDOW(m_window));
    gtk_window_present(GTK_WINDOW(m_window));
    return true;
  }
  bool minimize() override {
    gtk_window_iconify(GTK_WINDOW(m_window));
    return true;
  }
  web_view& view() override { return *this; }

  // No cancellable or callback is passed, so results and script errors never come back to the
  // host.
  void evaluate_script(std::string_view script) override {
    webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  // The copy gives the world name the terminating NUL that a string_view does not guarantee.
  void evaluate_script_in_world(std::string_view world, std::string_view script) override {
    std::string world_name(world);
    webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()),
                                        world_name.c_str(), nullptr, nullptr, nullptr, nullptr);
  }
  void open_devtools() override { webkit_web_inspector_show(webkit_web_view_get_inspector(m_view)); }
  // Copied for the same reason: the view takes a NUL-terminated URI.
  void load_uri(std::string_view uri) override {
    webkit_web_view_load_uri(m_view, std::string(uri).c_str());
  }

 private:
  // Before the widget is realized there is no GdkWindow, and that case counts as not minimized.
  bool is_minimized() const {
    auto* surface = gtk_widget_get_window(m_window);
    return surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  }

  // An empty or undecodable icon_png leaves the window with its default icon.
  void set_icon(const window_settings& settings) {
    if (settings.icon_png.empty()) return;
    gobject_ptr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    if (gdk_pixbuf_loader_write(loader.get(), settings.icon_png.data(), settings.icon_png.size(),
                                nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr)) {
      if (auto* icon = gdk_pixbuf_loader_get_pixbuf(loader.get())) {
        gtk_window_set_icon(GTK_WINDOW(m_window), icon);
      }
    } else {
      gdk_pixbuf_loader_close(loader.get(), nullptr);
    }
  }

  // Navigations are the host's to judge (navigation_policy.hpp). WebKit tells which frame only
  // once a response arrives, so the main frame is held to the private origin at that point.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<webkit_window*>(data);
    std::optional<navigation_kind> kind;
    WebKitURIRequest* request = nullptr;
    // Among responses, only the main frame's main resource is judged, as main_frame_document. Any
    // other response is left to WebKit by returning FALSE.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
      kind = navigation_kind::main_frame_document;
      request = webkit_response_policy_decision_get_request(response);
    } else {
      // Navigation and new-window actions are judged before anything loads, from the action's own
      // request.
      auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? navigation_kind::new_window
                                                                   : navigation_kind::frame_navigation;
      // A middle click on a link is left to the web view, which opens no window for it.
      if (kind == navigation_kind::new_window && webkit_navigation_action_get_mouse_button(action) == 2) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      request = webkit_navigation_action_get_request(action);
    }
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // Refuse is the default, so a missing on_navigation hook, or one that does not finish, blocks
    // the navigation.
    auto verdict = navigation_verdict::refuse;
    without_exceptions("navigation", [&] {
      if (self->m_hooks.on_navigation) verdict = self->m_hooks.on_navigation(*kind, uri ? uri : "");
    });
    // FALSE leaves the decision to WebKit's default handling; ignoring and returning TRUE stops
    // it.
    if (verdict == navigation_verdict::allow) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  // Only WEBKIT_LOAD_COMMITTED is reported, once the new URI is in place; the started, redirected
  // and finished events are dropped.
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* self = static_cast<webkit_window*>(data);
    const gchar* uri = webkit_web_view_get_uri(view);
    without_exceptions("page load", [&] {
      if (self->m_hooks.on_page_loaded) self->m_hooks.on_page_loaded(uri ? uri : "");
    });
  }

  // A display request counts as screen_capture whatever else it asks for. A user-media request for
  // neither audio nor video falls to other.
  static permission_kind kind_of(WebKitPermissionRequest* request) {
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return permission_kind::other;
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return permission_kind::screen_capture;
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    if (video && audio) return permission_kind::camera_and_microphone;
    if (video) return permission_kind::camera;
    if (audio) return permission_kind::microphone;
    return permission_kind::other;
  }

  // Every request is answered here, so none falls through to WebKit's default (deny without a trace).
  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    // Denied unless decide_permission finishes and allows. The policy sees the view's current URI,
    // or an empty string when there is none.
    bool allowed = false;
    without_exceptions("permission request", [&] {
      const gchar* uri = webkit_web_view_get_uri(view);
      auto decision = decide_permission(kind_of(request), uri ? uri : "");
      log_to_stdout(decision.log_line);
      allowed = decision.allowed;
    });
    if (allowed) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    return TRUE;
  }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<webkit_window*>(data);
    without_exceptions("close request", [self] {
      if (self->m_hooks.on_close_requested) self->m_hooks.on_close_requested();
    });
    // Returning TRUE blocks GTK's default destroy, so what a close does is left entirely to
    // on_close_requested.
    return TRUE;  // never destroyed while the process runs
  }

  static gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer data) {
    without_exceptions("bridge call", [&] { handle_bridge_message(static_cast<webkit_window*>(data), value, reply); });
    // TRUE tells WebKit this handler takes charge of the reply, which may come later through the
    // pending object.
    return TRUE;
  }

  static void handle_bridge_message(webkit_window* self, JSCValue* value, WebKitScriptMessageReply* reply) {
    // A message that is not a string is passed on as empty text.
    gchar_ptr text(jsc_value_is_string(value) ? jsc_value_to_string(value) : g_strdup(""));
    // The reply may be given later; keep the reply and the value's context alive until then.
    struct pending {
      // The context is kept because the reply value must be created in the sender's JavaScript
      // context.
      pending(WebKitScriptMessageReply* message_reply, JSCContext* message_context)
          : reply(webkit_script_message_reply_ref(message_reply)),
            context(JSC_CONTEXT(g_object_ref(message_context))) {}
      pending(const pending&) = delete;
      pending& operator=(const pending&) = delete;
      ~pending() {
        // If the last copy of answer is dropped without being called, the sender still receives
        // the error "no answer".
        if (!answered) webkit_script_message_reply_return_error_message(reply, "no answer");
        webkit_script_message_reply_unref(reply);
      }
      WebKitScriptMessageReply* reply;
      gobject_ptr<JSCContext> context;
      bool answered = false;
    };
    // Shared by every copy of answer. The reply is finished by the first call, or else when the
    // last copy is destroyed.
    auto call = std::make_shared<pending>(reply, jsc_value_get_context(value));
    bridge_reply answer = [call](std::string reply_json) {
      // Later calls are ignored, so a reply is returned at most once.
      if (call->answered) return;
      call->answered = true;
      gobject_ptr<JSCValue> result(jsc_value_new_string(call->context.get(), reply_json.c_str()));
      webkit_script_message_reply_return_value(call->reply, result.get());
    };
    // With no on_bridge_call hook, answer and call are destroyed on return, and the sender gets
    // "no answer".
    if (self->m_hooks.on_bridge_call) {
      self->m_hooks.on_bridge_call(text.get(), answer);
    }
  }

  std::string m_label;
  window_hooks m_hooks;
  gobject_ptr<WebKitWebContext> m_context;
  gobject_ptr<WebKitUserContentManager> m_content;
  WebKitWebView* m_view = nullptr;  // owned by m_window
  GtkWidget* m_window = nullptr;    // toplevel, destroyed by us
};

}  // namespace

result<std::unique_ptr<window>> create_webkit_window(const window_settings& settings,
                                                     window_hooks hooks) {
  auto created = std::make_unique<webkit_window>(settings, std::move(hooks));
  // A failed build returns its error, and the half-built window is destroyed here, disconnecting
  // whatever had been connected.
  if (auto built = created->build(settings); !built) {
    return built.failure();
  }
  return std::unique_ptr<window>(std::move(created));
}

}  // namespace tapquarry::platform::gtk
