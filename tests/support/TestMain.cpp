// Test entry: GTK is initialised when a display is there, so GUI tests can
// run under Xvfb while pure logic tests run anywhere.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "app/ProgramNames.h"
#include "support/Fixtures.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    UseProgramNames();
    gdk_set_allowed_backends("x11");
    if (gtk_init_check(&argc, &argv)) {
        Gtk::Main::init_gtkmm_internals();
        test::SetDisplayAvailable(true);
    }
    return RUN_ALL_TESTS();
}
