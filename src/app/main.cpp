// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Nodra.h"

// Builds the application object; InitInstance's result becomes the exit status.
int main(int argc, char** argv) {
    t6::app::CNodraApp app(argc, argv);
    return app.InitInstance();
}
