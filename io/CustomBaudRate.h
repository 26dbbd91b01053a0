#pragma once

// Sets a line speed that has no standard constant. Returns 0 or the error number.
int setCustomBaudRate(int fd, unsigned rate);
