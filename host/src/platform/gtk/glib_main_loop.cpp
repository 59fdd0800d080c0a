#include "glib_main_loop.hpp"

#include <memory>

#include <gtk/gtk.h>

#include "callback_guard.hpp"

namespace tapquarry::platform::gtk {

namespace {
using posted_work = std::function<void()>;

gboolean run_posted(gpointer data) {
  without_exceptions("posted work", [data] { (*static_cast<posted_work*>(data))(); });
  return G_SOURCE_REMOVE;
}

void drop_posted(gpointer data) { std::unique_ptr<posted_work>(static_cast<posted_work*>(data)); }

// Uses only GLib's default main context, which lives as long as the process.
void post_to_default_context(std::function<void()> work) {
  auto owned = std::make_unique<posted_work>(std::move(work));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, owned.release(), drop_posted);
}
}  // namespace

void glib_main_loop::post(std::function<void()> work) { post_to_default_context(std::move(work)); }

std::function<void(std::function<void()>)> glib_main_loop::poster() { return post_to_default_context; }

int glib_main_loop::run() {
  gtk_main();
  return m_exit_code;
}

void glib_main_loop::quit(int exit_code) {
  m_exit_code = exit_code;
  gtk_main_quit();
}

}  // namespace tapquarry::platform::gtk
