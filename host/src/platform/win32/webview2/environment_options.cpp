/*
 * Builds the COM options object WebView2 reads when it creates its environment, written by hand as
 * plain COM classes. make_environment_options creates one environment_options, which owns one
 * scheme_registration built from the scheme_settings. The web view reads both through their
 * getters, and every setter returns E_NOTIMPL, so the values fixed at construction are the only
 * ones it ever sees. Both classes keep an atomic reference count that starts at 1, which the
 * caller's adopt takes over, and each deletes itself when its count reaches zero. Every string or
 * array handed out is allocated with CoTaskMemAlloc, so the web view can free it.
 */
#include "environment_options.hpp"

#include <atomic>
#include <cwchar>
#include <vector>

#ifndef TAPQUARRY_WEBVIEW2_TARGET_VERSION
#error "TAPQUARRY_WEBVIEW2_TARGET_VERSION (from the WebView2 SDK) must be set by the build"
#endif

namespace tapquarry::platform::win32::webview2 {

namespace {

// Strings handed to the web view are its to free.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  // The size counts the terminating null, so an empty string still gets a buffer holding just
  // L'\0'; L"app" takes (3 + 1) * 2 = 8 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  // wmemcpy counts wide characters, not bytes, so size() + 1 copies the text together with its
  // null.
  std::wmemcpy(*out, text.c_str(), text.size() + 1);
  return S_OK;
}

// The single custom scheme registration. It holds the scheme name and exactly one allowed origin,
// both fixed at construction.
class scheme_registration final : public ICoreWebView2CustomSchemeRegistration {
 public:
  explicit scheme_registration(const scheme_settings& settings)
      : m_scheme(settings.scheme), m_origins{settings.allowed_origin} {}

  // Answers only for its own interface and IUnknown, adding a reference that the caller must
  // release.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_ICoreWebView2CustomSchemeRegistration) || IsEqualIID(riid, IID_IUnknown)) {
      *out = static_cast<ICoreWebView2CustomSchemeRegistration*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  // The object deletes itself when the last reference goes; the private destructor prevents any
  // other way of deleting it.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override { return copy_out(m_scheme, name); }
  // A secure context: local storage, IndexedDB and Web Crypto behave as on https.
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* secure) override {
    if (!secure) return E_POINTER;
    *secure = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return E_NOTIMPL; }
  // Returns an array the web view frees, with one separately allocated string per origin. The
  // count grows only after each copy succeeds, so on failure it says how many entries hold
  // strings.
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    if (!count || !origins) return E_POINTER;
    *count = 0;
    *origins = static_cast<LPWSTR*>(::CoTaskMemAlloc(m_origins.size() * sizeof(LPWSTR)));
    if (!*origins) return E_OUTOFMEMORY;
    for (const auto& origin : m_origins) {
      if (FAILED(copy_out(origin, &(*origins)[*count]))) return E_OUTOFMEMORY;
      ++*count;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return E_NOTIMPL; }
  // TRUE makes URIs of the scheme carry a host part, so a page under the scheme gets an origin
  // made of scheme and host, in the same form as the allowed origin.
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* has) override {
    if (!has) return E_POINTER;
    *has = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return E_NOTIMPL; }

 private:
  // Private, so only Release can destroy the object.
  ~scheme_registration() = default;
  std::wstring m_scheme;
  std::vector<std::wstring> m_origins;
  std::atomic<ULONG> m_references{1};
};

// Implements the base options interface and revision 4, which carries the custom scheme
// registrations. One object serves both, and QueryInterface hands out the matching base pointer
// for each.
class environment_options final : public ICoreWebView2EnvironmentOptions,
                                  public ICoreWebView2EnvironmentOptions4 {
 public:
  explicit environment_options(const scheme_settings& scheme)
      : m_scheme(com_ptr<ICoreWebView2CustomSchemeRegistration>::adopt(new scheme_registration(scheme))) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // IUnknown is answered with the base interface pointer, so identity checks always see the same
    // pointer.
    if (IsEqualIID(riid, IID_ICoreWebView2EnvironmentOptions) || IsEqualIID(riid, IID_IUnknown)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions*>(this);
    } else if (IsEqualIID(riid, IID_ICoreWebView2EnvironmentOptions4)) {
      *out = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

  // Reports an empty string: no extra browser arguments and no language setting.
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return copy_out(L"", value); }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy_out(L"", value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
  // The macro must expand to a wide string, since copy_out takes a std::wstring; the #error above
  // stops the build when it is not defined.
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(TAPQUARRY_WEBVIEW2_TARGET_VERSION, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return E_NOTIMPL; }

  // Hands out an array of exactly one registration. The AddRef gives the web view its own
  // reference to the shared scheme_registration, so m_scheme stays valid here even after the web
  // view releases its copy.
  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
    if (!count || !registrations) return E_POINTER;
    *registrations = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        ::CoTaskMemAlloc(sizeof(ICoreWebView2CustomSchemeRegistration*)));
    if (!*registrations) return E_OUTOFMEMORY;
    m_scheme->AddRef();
    (*registrations)[0] = m_scheme.get();
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    return E_NOTIMPL;
  }

 private:
  ~environment_options() = default;
  com_ptr<ICoreWebView2CustomSchemeRegistration> m_scheme;
  std::atomic<ULONG> m_references{1};
};

}  // namespace

// Adopts the reference the constructor starts with, so the returned com_ptr holds the only
// reference until the web view adds its own.
com_ptr<ICoreWebView2EnvironmentOptions> make_environment_options(const scheme_settings& scheme) {
  return com_ptr<ICoreWebView2EnvironmentOptions>::adopt(new environment_options(scheme));
}

}  // namespace tapquarry::platform::win32::webview2
