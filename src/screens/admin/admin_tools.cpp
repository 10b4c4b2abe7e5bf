/*
 * Holds the administrator's management tiles as one fixed table and filters it for the home.
 * adminTools builds the list on its first call and returns a reference to that same list every
 * time. shownAdminTools copies entries from it in table order, skipping those marked canteenOnly
 * when the canteen is off.
 */
#include "screens/admin/admin_tools.h"

#include "services/platform/app_paths.h"
#include "theme/material_icons.h"
#include "theme/palette.h"

using namespace Qt::StringLiterals;

// The function-local static is built once, on first use. Every caller reads the same const list,
// so nothing here can change at run time.
const QList<AdminTool>& adminTools() {
    // Each entry gives id, label, icon, accent and path. Only "mensa" passes a sixth value, true
    // for canteenOnly; the others keep the default false.
    static const QList<AdminTool> tools{
        {u"approvazioni"_s, u"Approvazioni"_s, MaterialIcons::how_to_reg, Palette::red500,
         AppPaths::adminApprovals},
        {u"staff"_s, u"Staff"_s, MaterialIcons::people, Palette::teal500, AppPaths::adminEducators},
        {u"presenze"_s, u"Presenze"_s, MaterialIcons::co_present, Palette::indigo500,
         AppPaths::adminAttendance},
        {u"classi"_s, u"Classi"_s, MaterialIcons::class_, Palette::orange500, AppPaths::adminClasses},
        {u"alunni"_s, u"Alunni"_s, MaterialIcons::child_care, Palette::pinkA200, AppPaths::adminChildren},
        {u"genitori"_s, u"Nuclei Familiari"_s, MaterialIcons::family_restroom, Palette::green500,
         AppPaths::adminParents},
        {u"bacheca"_s, u"Bacheca Avvisi"_s, MaterialIcons::campaign, Palette::purpleA200,
         AppPaths::adminCommunications},
        {u"terapie"_s, u"Terapie"_s, MaterialIcons::medical_services, Palette::teal500,
         AppPaths::adminTherapies},
        {u"mensa"_s, u"Mensa"_s, MaterialIcons::restaurant, Palette::amber800, AppPaths::adminCanteen, true},
        {u"documenti"_s, u"Documenti"_s, MaterialIcons::folder, Palette::redA200, AppPaths::adminDocuments},
        {u"rette"_s, u"Rette"_s, MaterialIcons::account_balance_wallet, Palette::blue900,
         AppPaths::adminFees},
        {u"feedbacks"_s, u"Feedbacks"_s, MaterialIcons::star_border, Palette::amber700,
         AppPaths::adminFeedbacks},
    };
    return tools;
}

// Order is kept. With the canteen off, the twelve entries become eleven, "mensa" (ninth) is
// dropped, and "documenti" moves into its place. With it on, all twelve are copied.
QList<AdminTool> shownAdminTools(bool canteenEnabled) {
    QList<AdminTool> shown;
    for (const AdminTool& tool : adminTools())
        if (canteenEnabled || !tool.canteenOnly) shown.append(tool);
    return shown;
}
