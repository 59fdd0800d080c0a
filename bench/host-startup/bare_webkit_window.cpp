// The floor for the host's memory: a GTK window of the host's size with a WebKitGTK view run with the
// host's own engine settings, showing an empty page and nothing else. Prints "bare: ready" once the
// page has loaded. With an address as its argument it shows that page instead: a way to weigh a page
// (a variant of the web UI served from loopback) on the same floor, without the host.
#include <cstdio>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/engine_settings.hpp"

namespace {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    std::puts("bare: ready");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 420, 780);
    WebKitWebsiteDataManager* data = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
        WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", g_get_user_data_dir(), "base-cache-directory",
        g_get_user_cache_dir(), nullptr));
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    WebKitSettings* settings = webkit_settings_new();
    tapquarry::platform::gtk::apply_engine_settings(context, settings);
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    if (argc > 1)
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    else
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><html><body></body></html>", nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
