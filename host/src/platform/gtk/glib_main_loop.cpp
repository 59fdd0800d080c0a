#include "glib_main_loop.hpp"

#include <memory>

#include <csignal>
#include <string>

#include <glib-unix.h>
#include <gtk/gtk.h>

#include "../../log.hpp"

#include "callback_guard.hpp"

namespace tapquarry::platform::gtk {

namespace {
using posted_work = std::function<void()>;

gboolean run_posted(gpointer data) {
  without_exceptions("posted work", [data] { (*static_cast<posted_work*>(data))(); });
  return G_SOURCE_REMOVE;
}

void drop_posted(gpointer data) { std::unique_ptr<posted_work>(static_cast<posted_work*>(data)); }

struct quit_signal {
  glib_main_loop* loop;
  const char* name;
};

gboolean on_quit_signal(gpointer data) {
  const auto* signal = static_cast<const quit_signal*>(data);
  log_to_stdout(std::string("[deskapp] ") + signal->name + " received — quitting");
  signal->loop->quit(0);
  return G_SOURCE_CONTINUE;
}

// Uses only GLib's default main context, which lives as long as the process.
void post_to_default_context(std::function<void()> work) {
  auto owned = std::make_unique<posted_work>(std::move(work));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, owned.release(), drop_posted);
}
}  // namespace

void glib_main_loop::post(std::function<void()> work) { post_to_default_context(std::move(work)); }

std::function<void(std::function<void()>)> glib_main_loop::poster() { return post_to_default_context; }

int glib_main_loop::run() {
  // Ctrl-C in a terminal and a service manager's stop end the host the way Quit does: the loop
  // returns and everything is torn down in order.
  quit_signal signals[] = {{this, "SIGINT"}, {this, "SIGTERM"}};
  const guint sources[] = {g_unix_signal_add(SIGINT, on_quit_signal, &signals[0]),
                           g_unix_signal_add(SIGTERM, on_quit_signal, &signals[1])};
  gtk_main();
  for (auto source : sources) g_source_remove(source);
  return m_exit_code;
}

void glib_main_loop::quit(int exit_code) {
  m_exit_code = exit_code;
  gtk_main_quit();
}

}  // namespace tapquarry::platform::gtk
