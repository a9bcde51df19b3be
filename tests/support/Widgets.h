#pragma once
// Finding a dialog's or window's widgets by the names the program gives them.
#include <string>

#include <gtkmm/container.h>

namespace test {

// `parent` or the first widget below it named `name`, as a W; null if none.
template <class W>
W* Named(Gtk::Widget& parent, const std::string& name)
{
    if (parent.get_name() == name) return dynamic_cast<W*>(&parent);
    if (auto* container = dynamic_cast<Gtk::Container*>(&parent))
        for (Gtk::Widget* child : container->get_children())
            if (W* found = Named<W>(*child, name)) return found;
    return nullptr;
}

}  // namespace test
