#pragma once
// The little COM the WebView2 layer needs without WRL: an owning pointer and callback objects.
#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

namespace tapquarry::platform::win32::webview2 {

template <class T>
class com_ptr {
 public:
  com_ptr() = default;
  // Takes over a reference the caller already holds.
  static com_ptr adopt(T* raw) {
    com_ptr owned;
    owned.m_raw = raw;
    return owned;
  }
  com_ptr(const com_ptr& other) : m_raw(other.m_raw) {
    if (m_raw) m_raw->AddRef();
  }
  com_ptr(com_ptr&& other) noexcept : m_raw(std::exchange(other.m_raw, nullptr)) {}
  com_ptr& operator=(com_ptr other) noexcept {
    std::swap(m_raw, other.m_raw);
    return *this;
  }
  ~com_ptr() { reset(); }

  void reset() {
    if (m_raw) std::exchange(m_raw, nullptr)->Release();
  }
  T* get() const { return m_raw; }
  T* operator->() const { return m_raw; }
  explicit operator bool() const { return m_raw != nullptr; }
  // For out-parameters: releases what is held first.
  T** put() {
    reset();
    return &m_raw;
  }
  template <class U>
  com_ptr<U> query(const IID& iid) const {
    com_ptr<U> found;
    if (m_raw) m_raw->QueryInterface(iid, reinterpret_cast<void**>(found.put()));
    return found;
  }

 private:
  T* m_raw = nullptr;
};

// A COM object implementing one handler interface with a function; exceptions never reach the
// web view.
template <class Interface, const IID* Iid, class... Args>
class callback final : public Interface {
 public:
  using body = std::function<HRESULT(Args...)>;

  static com_ptr<Interface> make(body run) { return com_ptr<Interface>::adopt(new callback(std::move(run))); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, *Iid) || IsEqualIID(riid, IID_IUnknown)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return m_run(args...);
    } catch (...) {
      return E_UNEXPECTED;
    }
  }

 private:
  explicit callback(body run) : m_run(std::move(run)) {}
  ~callback() = default;
  body m_run;
  std::atomic<ULONG> m_references{1};
};

// Frees a string the web view allocated.
class co_string {
 public:
  co_string() = default;
  co_string(const co_string&) = delete;
  co_string& operator=(const co_string&) = delete;
  ~co_string() { ::CoTaskMemFree(m_text); }
  LPWSTR* put() { return &m_text; }
  const wchar_t* get() const { return m_text ? m_text : L""; }

 private:
  LPWSTR m_text = nullptr;
};

}  // namespace tapquarry::platform::win32::webview2
