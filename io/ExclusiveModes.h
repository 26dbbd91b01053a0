#pragma once

// Terminals this process put in exclusive mode (TIOCEXCL). The mode outlives the process on a
// pseudo-terminal whose other end stays open, and then only root may open it again: on every
// way out that runs any code (exit, also from the toolkit when the X server dies; a signal
// whose default would end the program; a crash) the mode is cleared first. Only SIGKILL
// leaves it. Safe to call from any thread.
void rememberExclusive(int fd);
void forgetExclusive(int fd);
