/*
 * Lists and edits the automatic profile rules for bus callers. Add and Remove work on a copy of
 * the rules and hand the whole list to SetRules; a refusal goes back through Refuse as a D-Bus
 * error.
 */
#include "app/rules_bus.h"

#include <algorithm>

namespace kx::api {

RulesObject::RulesObject(AutoProfiles& rules, QDBusConnection bus)
    : m_rules(rules), m_bus(std::move(bus)) {
    // Stays false when the bus is not connected or the path cannot be registered; the object then
    // exists but cannot be reached over the bus.
    m_published =
        m_bus.isConnected() && m_bus.registerObject(QLatin1String(kRulesPath), this,
                                                    QDBusConnection::ExportScriptableSlots);
}

RulesObject::~RulesObject() {
    // Without the check, an object that failed to register could remove another one registered at
    // the same path.
    if (m_published)
        m_bus.unregisterObject(QLatin1String(kRulesPath));
}

// For a call from inside the program there is no one to reply to, so the refusal is silent.
void RulesObject::Refuse(const QString& error, const QString& message) {
    if (calledFromDBus())
        sendErrorReply(QLatin1String(kErrorPrefix) + error, message);
}

// The five lists run parallel: entry i of each describes rule i, and i is the index Remove takes.
QStringList RulesObject::List(QStringList& matches, QStringList& devices, QList<int>& productIds,
                              QStringList& profiles) {
    QStringList programs;
    for (const ProfileRule& r : m_rules.Rules()) {
        programs << QString::fromStdString(r.program);
        matches << (r.match == RuleMatch::WindowClass ? QStringLiteral("class")
                                                      : QStringLiteral("program"));
        devices << QString::fromStdString(r.device);
        productIds << r.productId;
        profiles << QString::fromStdString(r.profile);
    }
    return programs;
}

void RulesObject::Add(const QString& program, const QString& match, const QString& device,
                      int productId, const QString& profile) {
    const std::vector<std::string>& families = RuleDeviceNames();
    // An unknown match word becomes Program for the moment; the check below refuses it before the
    // rule is used.
    ProfileRule rule{program.trimmed().toStdString(),
                     match == QLatin1String("class") ? RuleMatch::WindowClass : RuleMatch::Program,
                     device.toStdString(), productId, profile.toStdString()};
    // The first failed check gives the reason. The program is trimmed beforehand, so one made of
    // blanks counts as empty, and product ids from 0 to 65535 pass.
    QString why;
    if (rule.program.empty())
        why = QStringLiteral("the program is empty");
    else if (match != QLatin1String("program") && match != QLatin1String("class"))
        why = QStringLiteral("match \"%1\": expected program or class").arg(match);
    else if (std::find(families.begin(), families.end(), rule.device) == families.end())
        why = QStringLiteral("device \"%1\": expected keyboard, mouse, mousepad or headset")
                  .arg(device);
    else if (productId < 0 || productId > 0xFFFF)
        why = QStringLiteral("product id %1 is not one").arg(productId);
    else if (rule.profile.empty())
        why = QStringLiteral("the profile is empty");
    if (!why.isEmpty())
        return Refuse(QStringLiteral("InvalidArgument"), why);
    std::vector<ProfileRule> rules = m_rules.Rules();
    rules.push_back(std::move(rule));
    if (!m_rules.SetRules(std::move(rules)))
        Refuse(QStringLiteral("NotWritten"), QStringLiteral("the rules file could not be written"));
}

// Later rules move up by one: of rules 0, 1 and 2, removing 0 makes the old 2 the new 1. Remove
// several from the highest index down, or list them again in between.
void RulesObject::Remove(int index) {
    std::vector<ProfileRule> rules = m_rules.Rules();
    if (index < 0 || index >= static_cast<int>(rules.size()))
        return Refuse(QStringLiteral("InvalidArgument"),
                      QStringLiteral("rule %1: there are %2 rules").arg(index).arg(rules.size()));
    rules.erase(rules.begin() + index);
    if (!m_rules.SetRules(std::move(rules)))
        Refuse(QStringLiteral("NotWritten"), QStringLiteral("the rules file could not be written"));
}

} // namespace kx::api
