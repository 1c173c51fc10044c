#include <QCoreApplication>

#include <gtest/gtest.h>

// Core tests run with an application object so that Qt's services (settings, standard paths, files) behave as in the
// program.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brevane"));
    QCoreApplication::setApplicationName(QStringLiteral("Stock Split"));
    return RUN_ALL_TESTS();
}
