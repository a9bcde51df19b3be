/*
 * Passes roles and names to ATK through the accessible object GTK keeps for each widget.
 */
#include "platform/vcl/Accessible.h"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include "platform/vcl/Edit.h"

namespace {
AtkRole AtkRoleOf(TAccessibleRole role)
{
    switch (role) {
    case TAccessibleRole::PageTab: return ATK_ROLE_PAGE_TAB;
    // Shares the return after the switch, which also covers a value outside the enumeration.
    case TAccessibleRole::PushButton: break;
    }
    return ATK_ROLE_PUSH_BUTTON;
}
}  // namespace

void SetAccessible(TControl& control, TAccessibleRole role, const std::string& name)
{
    // The widget owns this object, so it is not released here.
    AtkObject* accessible = gtk_widget_get_accessible(control.Widget().gobj());
    atk_object_set_role(accessible, AtkRoleOf(role));
    atk_object_set_name(accessible, name.c_str());
}

void SetAccessibleName(TEdit& edit, const std::string& name)
{
    atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(edit.Entry().gobj())), name.c_str());
}

TAccessibleArea::TAccessibleArea(TComponent* owner) : TControl(owner) {}
