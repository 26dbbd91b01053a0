#pragma once

// Requests from outside to end the program: Ctrl+C and a kill; on Linux a closed terminal; on
// Windows Ctrl+Break and a closed console, a log-off or a shut-down. Each ends a listen with its
// report instead of killing the program mid-way.
void watchEndingRequests();

// The request's signal number (a closed console counts as SIGTERM), 0 while none came. The exit
// status after it is 128 plus this, as shells expect.
int endingRequest();

// Windows ends the process once the handler of a closed console returns, so the handler waits
// (up to the few seconds Windows allows) until this says the report is written.
void endingRequestAnswered();
