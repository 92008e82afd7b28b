/*
 * Builds the in-memory file tree of one demo project, keyed by relative path, with a different set
 * of files for each project kind. files() picks the builder from the project's kind. Each builder
 * starts from readme(), which wraps a kind-specific body between the project's title, summary and
 * repository name. Image projects, and tool projects with a nonzero blobMiB, go through
 * payloadFiles(), which pairs one generated binary file with a README table and a SHA256SUMS line.
 * All of these describe the same bytes.
 */
#include "demoprojectfiles.h"

#include "formatbytesize.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace DemoProjectFiles {

namespace {

using DemoCatalogue::Project;
using DemoCatalogue::ProjectKind;

// Payload size used when small is set, whatever blobMiB says.
constexpr int kSmallPayload = 64 * 1024;
constexpr int kMiB = 1024 * 1024;

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// The last part of the repository name, for file names.
QString leafName(const Project &project)
{
    // section(-1) keeps the text after the last slash, so "boards/core-f1" gives "core-f1"; a name
    // without any slash comes back whole.
    return QString::fromUtf8(project.name).section(QLatin1Char('/'), -1);
}

QByteArray payload(const Project &project, bool small)
{
    // With blobMiB 3 this is 3 × 1048576 = 3145728 bytes; with small it is 65536. Both are
    // multiples of 4, which the word fill below relies on.
    const int size = small ? kSmallPayload : project.blobMiB * kMiB;
    QByteArray bytes(size, Qt::Uninitialized);
    // Seeded by the name: the same project gets the same bytes on every run.
    QRandomGenerator generator(qHash(QByteArray(project.name)));
    // fillRange() writes 32-bit words, so the count is size / 4 and the whole buffer gets covered;
    // with blobMiB 0 the buffer is empty and nothing is written.
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / int(sizeof(quint32)));
    return bytes;
}

QByteArray readme(const Project &project, const QString &body)
{
    // Every kind's README.md comes from here: title heading, summary sentence, the kind's body,
    // then a footer naming the repository by its full name.
    return utf8(QStringLiteral("# %1\n\n%2。\n\n%3\n\n---\n\n仓库 `%4`，由 Astrel 维护。问题与建议请到 Astrel 论坛反馈。\n")
                    .arg(QString::fromUtf8(project.title), QString::fromUtf8(project.summary), body,
                         QString::fromUtf8(project.name)));
}

// Docs projects get a fixed set of four files; only the title inside the manual depends on the
// project.
QMap<QString, QByteArray> docsFiles(const Project &project)
{
    const QString title = QString::fromUtf8(project.title);
    return {
        {QStringLiteral("README.md"),
         readme(project, QStringLiteral("## 目录\n\n| 文件 | 内容 |\n|---|---|\n"
                                        "| `手册/用户手册.md` | 上手、供电、下载与调试 |\n"
                                        "| `引脚定义.csv` | 全部引出脚的功能 |\n"
                                        "| `CHANGELOG.md` | 资料更新记录 |"))},
        {QStringLiteral("手册/用户手册.md"),
         utf8(QStringLiteral("# %1 用户手册\n\n## 1 上电\n\n用 USB-C 线连接电脑，电源灯亮起即上电成功。\n\n"
                             "## 2 下载程序\n\n"
                             "1. 安装 Astrel Flash（见「上位机工具」资料组）。\n"
                             "2. 选择串口，按住 BOOT 键后按一下 RESET。\n"
                             "3. 选择固件，点击「下载」。\n\n"
                             "## 3 调试\n\n推荐使用 Astrel DAP 调试器，SWD 四线连接：3V3、GND、SWDIO、SWCLK。\n")
                  .arg(title))},
        {QStringLiteral("引脚定义.csv"),
         QByteArrayLiteral("引脚,功能,备注\nPA0,KEY,按键，低电平有效\nPA9,UART1_TX,调试串口\n"
                           "PA10,UART1_RX,调试串口\nPC13,LED,板载指示灯\nPB6,I2C1_SCL,EEPROM\nPB7,I2C1_SDA,EEPROM\n")},
        {QStringLiteral("CHANGELOG.md"),
         QByteArrayLiteral("# 更新记录\n\n- V1.2：补充引脚定义表。\n- V1.1：修正原理图页码。\n- V1.0：首次发布。\n")},
    };
}

QMap<QString, QByteArray> exampleFiles(const Project &project)
{
    // The leaf is the make target, so the README's build/<leaf>.bin and the Makefile's TARGET stay
    // in step.
    const QString leaf = leafName(project);
    return {
        {QStringLiteral("README.md"),
         readme(project, QStringLiteral("## 编译\n\n```sh\nmake\n```\n\n生成的 `build/%1.bin` 用 Astrel Flash "
                                        "下载到板子上。\n\n## 例程列表\n\n- `src/main.c`：LED 闪烁与串口打印\n"
                                        "- `src/board.h`：板级引脚定义")
                            .arg(leaf))},
        {QStringLiteral("Makefile"),
         utf8(QStringLiteral("TARGET = %1\nCC = arm-none-eabi-gcc\nCFLAGS = -Os -Wall -Isrc\n\n"
                             "build/$(TARGET).elf: src/main.c src/board.h\n\tmkdir -p build\n"
                             "\t$(CC) $(CFLAGS) -o $@ src/main.c\n\nclean:\n\trm -rf build\n")
                  .arg(leaf))},
        {QStringLiteral("src/board.h"),
         QByteArrayLiteral("#pragma once\n\n/* Board pins. */\n#define LED_PIN   13\n#define KEY_PIN   0\n"
                           "#define UART_BAUD 115200\n")},
        {QStringLiteral("src/main.c"),
         QByteArrayLiteral("#include \"board.h\"\n\n#include <stdio.h>\n\nstatic void delay(volatile unsigned n)\n"
                           "{\n    while (n--) {\n    }\n}\n\nint main(void)\n{\n    unsigned count = 0;\n"
                           "    for (;;) {\n        printf(\"hello from Astrel, %u\\r\\n\", count++);\n"
                           "        delay(1000000);\n    }\n}\n")},
        {QStringLiteral(".gitignore"), QByteArrayLiteral("build/\n")},
    };
}

QMap<QString, QByteArray> libraryFiles(const Project &project)
{
    const QString leaf = leafName(project);
    // Hyphens become underscores so the name is usable as a C identifier and CMake target:
    // "uart-log" gives uart_log, include/uart_log.h and uart_log_init().
    const QString symbol = QString(leaf).replace(QLatin1Char('-'), QLatin1Char('_'));
    return {
        {QStringLiteral("README.md"),
         readme(project, QStringLiteral("## 使用\n\n把 `include/` 加入头文件路径，把 `src/` 加入工程，"
                                        "或在 CMake 中 `add_subdirectory(%1)`。")
                            .arg(leaf))},
        {QStringLiteral("CMakeLists.txt"),
         utf8(QStringLiteral("add_library(%1 STATIC src/%1.c)\ntarget_include_directories(%1 PUBLIC include)\n")
                  .arg(symbol))},
        {QStringLiteral("include/%1.h").arg(symbol),
         utf8(QStringLiteral("#pragma once\n\nvoid %1_init(void);\nunsigned %1_version(void);\n").arg(symbol))},
        {QStringLiteral("src/%1.c").arg(symbol),
         utf8(QStringLiteral("#include \"%1.h\"\n\nvoid %1_init(void)\n{\n}\n\nunsigned %1_version(void)\n{\n"
                             "    return 0x010200;\n}\n")
                  .arg(symbol))},
        {QStringLiteral("LICENSE"), QByteArrayLiteral("Copyright Astrel. Free to use with Astrel boards.\n")},
    };
}

QMap<QString, QByteArray> payloadFiles(const Project &project, bool small, const QString &folder,
                                       const QString &suffix)
{
    // With folder "images", suffix ".img" and leaf "cam" this is "images/cam.img". The same string
    // is the map key, the README's table entry and the SHA256SUMS path, so `sha256sum -c` finds
    // the file.
    const QString file = folder + QLatin1Char('/') + leafName(project) + suffix;
    // Generated once, so the size in the README and the digest below describe exactly the bytes
    // stored under the file key.
    const QByteArray bytes = payload(project, small);
    return {
        {QStringLiteral("README.md"),
         readme(project, QStringLiteral("## 文件\n\n| 文件 | 大小 |\n|---|---|\n| `%1` | %2 |\n\n"
                                        "校验：`sha256sum -c SHA256SUMS`。\n\n"
                                        "> 演示数据：`%1` 是随机字节，只为让下载的进度与网速看得见。")
                            .arg(file, formatByteSize(bytes.size())))},
        {file, bytes},
        {QStringLiteral("SHA256SUMS"),
         QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "  " + file.toUtf8() + '\n'},
    };
}

QMap<QString, QByteArray> toolFiles(const Project &project, bool small)
{
    // Only a positive blobMiB turns a tool into a binary payload under bin/; otherwise it gets a
    // small Python script named after the leaf.
    if (project.blobMiB > 0)
        return payloadFiles(project, small, QStringLiteral("bin"), QStringLiteral("-linux-x86_64.bin"));
    return {
        {QStringLiteral("README.md"),
         readme(project, QStringLiteral("## 运行\n\n```sh\npython3 %1.py --port /dev/ttyUSB0 --baud 115200\n```")
                            .arg(leafName(project)))},
        {leafName(project) + QStringLiteral(".py"),
         QByteArrayLiteral("import argparse\n\nparser = argparse.ArgumentParser()\n"
                           "parser.add_argument('--port')\nparser.add_argument('--baud', type=int, default=115200)\n"
                           "print(parser.parse_args())\n")},
    };
}

} // namespace

QMap<QString, QByteArray> files(const Project &project, bool small)
{
    // Dispatches on kind. Image projects always get a payload, which is an empty file when blobMiB
    // is 0 and small is off.
    switch (project.kind) {
    case ProjectKind::Docs:
        return docsFiles(project);
    case ProjectKind::Examples:
        return exampleFiles(project);
    case ProjectKind::Library:
        return libraryFiles(project);
    case ProjectKind::Image:
        return payloadFiles(project, small, QStringLiteral("images"), QStringLiteral(".img"));
    case ProjectKind::Tool:
        return toolFiles(project, small);
    }
    // Reached only for a kind value not handled above; the project then has no files.
    return {};
}

} // namespace DemoProjectFiles
