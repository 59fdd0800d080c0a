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

// Uses only GLib's default main context, which lives as long as the process.
void post_to_default_context(std::function<void()> work) {
  auto owned = std::make_unique<posted_work>(std::move(work));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, owned.release(), drop_posted);
}
}  // namespace

void glib_main_loop::post(std::function<void()> work) { post_to_default_context(std::move(work)); }

std::function<void(std::function<void()>)> glib_main_loop::poster() { return post_to_default_context; }

glib_main_loop::~glib_main_loop() {
  for (auto source : m_signal_sources) {
    if (source) g_source_remove(source);
  }
}

int glib_main_loop::on_quit_signal(void* data) {
  const auto* signal = static_cast<const quit_signal*>(data);
  // Ctrl-C in `make run` reaches the host from the terminal, and the script's own stop follows;
  // a signal after Quit needs nothing either.
  if (!signal->loop->m_quitting) {
    log_to_stdout(std::string("[deskapp] ") + signal->name + " received — quitting");
    signal->loop->quit(0);
  }
  return G_SOURCE_CONTINUE;
}

int glib_main_loop::run() {
  // Ctrl-C in a terminal and a service manager's stop end the host the way Quit does: the loop
  // returns and everything is torn down in order. The handlers stay until the loop object goes, so
  // that a second signal cannot cut that tear-down short.
  if (!m_signal_sources[0]) {
    m_signal_sources[0] = g_unix_signal_add(SIGINT, on_quit_signal, &m_signals[0]);
    m_signal_sources[1] = g_unix_signal_add(SIGTERM, on_quit_signal, &m_signals[1]);
  }
  gtk_main();
  return m_exit_code;
}

void glib_main_loop::quit(int exit_code) {
  m_exit_code = exit_code;
  if (m_quitting) return;
  m_quitting = true;
  gtk_main_quit();
}

}  // namespace tapquarry::platform::gtk
