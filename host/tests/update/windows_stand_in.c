/* Stands in for tapquarry.exe in the installer tests: each start appends "<version> started" to
   %LOCALAPPDATA%\stand-in.log. With the argument "running" it also writes its process id beside the
   log and ends after 3 s, as the app does once it has started the installer of an update. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

static void record(const char* name, const char* line) {
  char path[MAX_PATH];
  DWORD got = GetEnvironmentVariableA("LOCALAPPDATA", path, sizeof path - 32);
  if (got == 0 || got >= sizeof path - 32) return;
  strcat(path, name);
  FILE* out = fopen(path, strcmp(name, "\\stand-in.log") == 0 ? "a" : "w");
  if (!out) return;
  fprintf(out, "%s\n", line);
  fclose(out);
}

int main(int argc, char** argv) {
  record("\\stand-in.log", VERSION " started");
  if (argc > 1 && strcmp(argv[1], "running") == 0) {
    char pid[32];
    snprintf(pid, sizeof pid, "%lu", (unsigned long)GetCurrentProcessId());
    record("\\stand-in.pid", pid);
    Sleep(3000);
    record("\\stand-in.log", VERSION " ends");
  }
  return 0;
}
