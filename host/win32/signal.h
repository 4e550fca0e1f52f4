// sigaction over the C runtime's signal() on Windows, for the tests' crash
// reporters. The runtime calls a SIGSEGV handler for an access violation;
// Windows has no SIGBUS, so a handler for it is kept and never called.
#pragma once

#include_next <signal.h>

#ifndef SIGBUS
#define SIGBUS 10
#endif

#ifdef __cplusplus
extern "C++" {

using sigset_t_jqx = unsigned long;
#define sigset_t sigset_t_jqx

struct sigaction {
  void (*sa_handler)(int);
  sigset_t sa_mask;
  int sa_flags;
};

inline int sigemptyset(sigset_t* set) {
  *set = 0;
  return 0;
}

inline int sigaction(int sig, const struct sigaction* act, struct sigaction* old) {
  static void (*bus)(int) = SIG_DFL;
  void (*previous)(int);
  if (sig == SIGBUS) {
    previous = bus;
    if (act != nullptr) bus = act->sa_handler;
  } else if (act != nullptr) {
    previous = signal(sig, act->sa_handler);
    if (previous == SIG_ERR) return -1;
  } else {
    previous = signal(sig, SIG_DFL);
    signal(sig, previous);
  }
  if (old != nullptr) {
    old->sa_handler = previous;
    old->sa_mask = 0;
    old->sa_flags = 0;
  }
  return 0;
}

}  // extern "C++"
#endif
