// Qt's own dialogs in Russian from the system's translation of Qt, and no harm without it.
#include "gui/windows/qt_translations.h"
#include "message_recorder.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString cancelButtonText() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}

QString lookInLabel() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    return label ? label->text() : QStringLiteral("(no label)");
}

TEST(QtTranslations, SystemTranslationTurnsQtDialogsRussianUntilRemoved) {
    if (!QFile::exists(QDir(QtTranslations::systemFolder()).filePath("qtbase_ru.qm")))
        GTEST_SKIP() << "Qt's translations (qt6-translations-l10n) are not installed";
    ASSERT_EQ(cancelButtonText(), QStringLiteral("Cancel"));
    ASSERT_EQ(lookInLabel(), QStringLiteral("Look in:"));

    std::unique_ptr<QTranslator> translator(QtTranslations::install());
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(cancelButtonText(), QStringLiteral("Отмена"));
    const QString lookIn = translator->translate("QFileDialog", "Look in:");
    EXPECT_FALSE(lookIn.isEmpty());
    EXPECT_EQ(lookInLabel(), lookIn);

    translator.reset();
    EXPECT_EQ(cancelButtonText(), QStringLiteral("Cancel"));
}

TEST(QtTranslations, MissingOrBrokenFileIsNoError) {
    MessageRecorder messages;
    QTemporaryDir empty;
    QTemporaryDir broken;
    QFile junk(QDir(broken.path()).filePath(QStringLiteral("qtbase_ru.qm")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a translation file");
    junk.close();
    for (const QString& folder :
         {empty.path(), broken.path(), QDir(empty.path()).filePath(QStringLiteral("absent"))}) {
        EXPECT_EQ(QtTranslations::install(folder), nullptr) << folder.toStdString();
        EXPECT_EQ(cancelButtonText(), QStringLiteral("Cancel"));
    }
    EXPECT_TRUE(messages.entries.isEmpty());
}

} // namespace
