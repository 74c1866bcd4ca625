/*
 * Keeps one handler per item name and runs it through Invoke, which RunCommand reaches only after
 * PrepareFor has accepted the item.
 */
#include "CommandRoutes.h"

Q_LOGGING_CATEGORY(lcCommands, "stavlin.commands")

void TCommandRoutes::Route(const QString& Item, THandler Handler)
{
    // Inserting a name that already has a handler replaces the old one.
    routes_.insert(Item, std::move(Handler));
}

bool TCommandRoutes::HasRoute(const QString& Item) const
{
    return routes_.contains(Item);
}

bool TCommandRoutes::RunCommand(const QString& Item)
{
    // An unset PrepareFor refuses too.
    if (!PrepareFor || !PrepareFor(Item)) {
        qCInfo(lcCommands) << "Command" << Item << "is not offered for this row; not run.";
        return false;
    }
    return Invoke(Item);
}

bool TCommandRoutes::Invoke(const QString& Item) const
{
    const auto route = routes_.constFind(Item);
    if (route == routes_.constEnd()) {
        qCWarning(lcCommands) << "No unit carries out" << Item;
        return false;
    }
    (*route)();
    return true;
}
