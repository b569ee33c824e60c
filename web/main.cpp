// main.cpp: the web front end's start-up: Form1 built over the page, then the page's own event loop.
#include "form1.h"

int main() {
    // The window lives as long as the page; the page's events reach it through Form1's calls.
    auto* form = new Form1();
    form->show();
    return 0;
}
