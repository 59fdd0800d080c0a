#pragma once
// C callbacks from GLib, GTK and WebKit run our code through this: no exception may unwind into C.
#include <cstdio>
#include <exception>

namespace tapquarry::platform::gtk {

template <class Body>
void without_exceptions(const char* where, Body&& body) noexcept {
  try {
    body();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "[deskapp] internal error in %s: %s\n", where, failure.what());
  } catch (...) {
    std::fprintf(stderr, "[deskapp] internal error in %s\n", where);
  }
}

}  // namespace tapquarry::platform::gtk
