// main.cpp: the web front end's start-up: Form1 built over the page, then the page's own event loop.
#include "form1.h"

namespace {
// The window lives as long as the page; the page's events reach it through Form1's calls.
Form1 form;
}  // namespace

int main() {
    form.show();
    return 0;
}
