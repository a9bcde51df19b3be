#pragma once
// Virtual key codes of GDK key values, as the program's key handlers see them.
#include <glib.h>

unsigned short VirtualKeyOf(guint keyval);
