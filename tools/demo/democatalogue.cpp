/*
 * Builds the local demo's catalogue as fixed data and turns each category into one JSON file.
 * makeCategories() and makeProjects() hold the literal tables; categories() and projects() build
 * them once on first call and hand out references to the same vectors. The page helpers map a
 * product or link to a site-relative path, and catalogueFiles() walks categories, products, groups
 * and links in table order to produce, for each category, a JSON document keyed by that category's
 * file name. Every link in the output is prefixed with the caller's siteBase, and a cloud link
 * gains an extraction code only when its code is non-empty.
 */
#include "democatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace DemoCatalogue {

namespace {

// Groups shared by several products.
const Group kMcuCommon{"公共组件", "HAL 驱动库与 RTOS 移植，多款 MCU 板通用", "mcu-common", ""};
const Group kPcTools{"上位机工具", "烧录、串口与逻辑分析软件", "pc-tools", ""};

// Each product initialiser follows the Product field order: slug, name, tagline, colour, chip,
// specs, features, groups, docs, videos, clouds. An empty {} leaves that vector empty. For
// example, the LoRa kit has no videos, so its "onlineViedeo" array is written as [].
QVector<Category> makeCategories()
{
    // The first field of each category is the key under which catalogueFiles() stores its JSON.
    // Two categories with the same file name would leave only the later one in the map. The "NN_"
    // prefixes also fix the order in which the QMap yields the files.
    return {
        {"01_mcu.json", "MCU 开发板",
         {
             {"f103", "星辰 F103 核心板", "入门首选的 Cortex-M3 核心板，一根 USB 线即可供电、下载与调试", "#1f6f4a",
              "AS-F103",
              {{"主控", "Cortex-M3，72 MHz"}, {"存储", "64 KB SRAM / 512 KB Flash"},
               {"接口", "USB-C、SWD、2×20 排针"}, {"尺寸", "53 × 23 mm"}},
              {"板载 USB 转串口，免驱下载", "全部 IO 引出，兼容面包板", "配套 60 讲入门视频"},
              {{"星辰 F103 资料", "用户手册、原理图与封装库", "f103-doc", ""},
               {"星辰 F103 例程", "寄存器版、HAL 版与 RTOS 例程", "f103-code", ""},
               kMcuCommon},
              {{"星辰 F103 用户手册", "f103-manual", ""}, {"快速入门：点亮第一颗 LED", "f103-quickstart", ""}},
              {{"第1讲 开发环境搭建", "f103-env", ""}, {"第2讲 GPIO 与按键", "f103-gpio", ""}},
              {{"星辰 F103 全套资料", "f103-pan", "a7k2"}}},
             {"f407", "Astrel F407 Pro", "168 MHz Cortex-M4F，以太网、CAN 与 4.3 寸屏一板集成", "#14476b", "AS-F407",
              {{"主控", "Cortex-M4F，168 MHz"}, {"存储", "192 KB SRAM / 1 MB Flash / 16 MB SPI Flash"},
               {"接口", "以太网、2×CAN、RS485、USB OTG"}, {"显示", "4.3 寸 RGB 触摸屏"}},
              {"工业级宽温器件", "LVGL 图形界面例程", "板载 DAP 调试器"},
              {{"F407 Pro 资料", "手册、原理图、PCB 3D 模型", "f407-doc", ""},
               {"F407 Pro 例程", "外设例程与 LVGL 图形界面", "f407-code", ""},
               kMcuCommon},
              {{"F407 Pro 硬件手册", "f407-manual", ""}, {"LVGL 移植指南", "f407-lvgl", ""}},
              {{"F407 Pro 开箱与上电", "f407-unbox", ""}},
              {{"F407 Pro 资料合集", "f407-pan", "q3m8"}}},
             {"h743", "繁星 H743 旗舰板", "480 MHz Cortex-M7，摄像头与音频接口，面向机器视觉入门", "#5b2a86", "AS-H743",
              {{"主控", "Cortex-M7，480 MHz"}, {"存储", "1 MB SRAM / 2 MB Flash / 32 MB SDRAM"},
               {"接口", "DCMI 摄像头、SAI 音频、SDIO、USB HS"}, {"尺寸", "100 × 75 mm"}},
              {"OV 系列摄像头直插", "双精度浮点单元", "附带图像识别例程"},
              {{"繁星 H743 资料", "用户手册与原理图", "h743-doc", ""},
               {"繁星 H743 例程", "外设、摄像头与音频例程", "h743-code",
                "摄像头例程含大量图片数据，请预留足够磁盘空间"},
               kMcuCommon},
              {{"繁星 H743 用户手册", "h743-manual", ""}},
              {{"摄像头采集与显示", "h743-camera", ""}, {"DMA 与 Cache 一致性", "h743-cache", ""}},
              {{"繁星 H743 资料", "h743-pan", "h7x4"}}},
         }},
        {"02_linux.json", "Linux 开发板",
         {
             {"mp157", "Astrel MP157 开发板", "A7 双核 + M4 协处理器，Linux 驱动与 Qt 应用开发", "#2d5d2a",
              "AS-MP157",
              {{"处理器", "2×Cortex-A7 650 MHz + Cortex-M4"}, {"内存", "512 MB DDR3"},
               {"存储", "8 GB eMMC"}, {"接口", "千兆网口、USB Host、HDMI、CAN"}},
              {"主线内核 5.15 支持", "Qt 5 图形界面例程", "异核通信例程"},
              {{"MP157 资料", "手册、原理图与驱动开发指南", "mp157-doc", ""},
               {"MP157 系统镜像", "出厂 SD 卡镜像", "mp157-image", ""},
               {"MP157 例程", "Linux 应用与 Qt 例程", "mp157-code", ""}},
              {{"MP157 驱动开发指南", "mp157-driver", ""}, {"烧写系统镜像", "mp157-flash", ""}},
              {{"交叉编译环境搭建", "mp157-toolchain", ""}, {"第一个字符设备驱动", "mp157-chardev", ""}},
              {{"MP157 镜像与工具", "mp157-pan", "m157"}, {"MP157 虚拟机", "mp157-vm", "vm57"}}},
             {"a55", "海棠 A55 四核主板", "四核 Cortex-A55，NPU 与 4K 显示，运行 Ubuntu 与 Debian", "#8a3b12", "AS-A55",
              {{"处理器", "4×Cortex-A55 2.0 GHz，1 TOPS NPU"}, {"内存", "4 GB LPDDR4"},
               {"存储", "32 GB eMMC、M.2 NVMe"}, {"接口", "双千兆网口、HDMI 2.0、USB 3.0、PCIe"}},
              {"Ubuntu 22.04 桌面镜像", "NPU 推理例程", "工业级散热外壳"},
              {{"海棠 A55 资料", "规格书与硬件手册", "a55-doc", ""},
               {"海棠 A55 系统镜像", "Ubuntu 与 Debian 镜像", "a55-image", ""}},
              {{"海棠 A55 快速上手", "a55-start", ""}},
              {{"NPU 模型部署", "a55-npu", ""}},
              {{"海棠 A55 镜像下载", "a55-pan", "ht55"}}},
             {"6ull", "Astrel 6ULL Mini", "低功耗 Cortex-A7 单核，适合入门 Linux 驱动", "#1d4f5e", "AS-6ULL",
              {{"处理器", "Cortex-A7 800 MHz"}, {"内存", "256 MB DDR3"}, {"存储", "256 MB NAND"},
               {"接口", "百兆网口、USB OTG、LCD 接口"}},
              {"价格亲民的 Linux 入门板", "完整驱动教程", "支持 Buildroot 与 Yocto"},
              {{"6ULL Mini 资料", "手册与原理图", "6ull-doc", ""},
               {"6ULL Mini 系统", "根文件系统镜像", "6ull-image", ""},
               {"6ULL Mini 驱动例程", "字符设备、平台设备、设备树例程", "6ull-code", ""}},
              {{"6ULL Mini 入门手册", "6ull-manual", ""}},
              {{"U-Boot 移植", "6ull-uboot", ""}, {"设备树入门", "6ull-dts", ""}},
              {{"6ULL Mini 资料", "6ull-pan", "u6ll"}}},
         }},
        {"03_iot.json", "无线与物联网",
         {
             {"lark-s3", "云雀 S3 Wi-Fi 套件", "双核 Wi-Fi + BLE 模组，MicroPython 与 IDF 双开发方式", "#0f5c73",
              "AS-S3",
              {{"模组", "双核 240 MHz，Wi-Fi 4 + BLE 5"}, {"存储", "8 MB PSRAM / 16 MB Flash"},
               {"接口", "USB-C、摄像头、TF 卡"}, {"尺寸", "51 × 25 mm"}},
              {"MicroPython 固件", "手机配网例程", "云平台接入例程"},
              {{"云雀 S3 例程", "IDF 例程与 MicroPython 固件", "s3-code", ""},
               {"云雀 S3 资料", "规格书与原理图", "s3-doc", ""}},
              {{"云雀 S3 快速入门", "s3-start", ""}, {"MicroPython 参考", "s3-mpy", ""}},
              {{"Wi-Fi 配网与云平台", "s3-cloud", ""}},
              {{"云雀 S3 资料", "s3-pan", "s3s3"}}},
             {"lora", "远程 LoRa 网关套件", "一个网关带多个节点，数公里传输的低功耗物联网", "#3d5a1a", "AS-LORA",
              {{"频段", "470–510 MHz"}, {"网关", "8 通道，以太网与 4G 回传"},
               {"节点", "Cortex-M0+ 低功耗，纽扣电池供电"}, {"距离", "空旷环境 5 km"}},
              {"网关与节点成套", "低功耗例程", "MQTT 转发"},
              {{"LoRa 网关与节点源码", "网关转发程序与节点例程", "lora-code", ""},
               {"LoRa 资料", "手册与天线选型", "lora-doc", ""}},
              {{"LoRa 组网指南", "lora-guide", ""}},
              {},
              {{"LoRa 套件资料", "lora-pan", "lr90"}}},
             {"ble", "蓝牙 BLE 5.0 开发板", "BLE 5.0 SoC，手机 App 联调与低功耗设计", "#234a8c", "AS-BLE5",
              {{"芯片", "Cortex-M4 64 MHz，BLE 5.0"}, {"存储", "64 KB RAM / 512 KB Flash"},
               {"接口", "NFC 天线、USB、扩展排针"}, {"功耗", "睡眠 1.5 µA"}},
              {"手机 App 源码", "Mesh 组网例程", "功耗测量接口"},
              {{"BLE 5.0 例程", "外设与 Mesh 例程", "ble-code", ""},
               {"BLE 5.0 资料", "规格书与原理图", "ble-doc", ""}},
              {{"BLE 5.0 开发手册", "ble-manual", ""}},
              {{"手机 App 联调", "ble-app", ""}},
              {}},
         }},
        {"04_tools.json", "调试工具",
         {
             {"dap", "Astrel DAP 调试器", "开源 CMSIS-DAP 调试器，SWD/JTAG 与虚拟串口", "#4a4a4a", "AS-DAP",
              {{"协议", "CMSIS-DAP v2，SWD / JTAG"}, {"速度", "SWD 10 MHz"},
               {"附加", "USB 虚拟串口、3.3 V 供电输出"}, {"外壳", "铝合金"}},
              {"免驱使用", "固件可升级", "支持主流 IDE"},
              {{"DAP 固件", "调试器固件与升级说明", "dap-fw", ""}, kPcTools},
              {{"DAP 调试器使用说明", "dap-manual", ""}},
              {{"固件升级演示", "dap-upgrade", ""}},
              {}},
             {"la16", "逻辑分析仪 LA16", "16 通道 200 MHz 采样，协议解码一应俱全", "#6b1d2a", "AS-LA16",
              {{"通道", "16 路"}, {"采样率", "200 MHz"}, {"深度", "64 Mbit"}, {"解码", "I2C、SPI、UART、CAN 等 30 种"}},
              {"上位机跨平台", "协议解码脚本可扩展", "硬件触发"},
              {{"LA16 资料", "使用手册与协议解码说明", "la-doc", ""}, kPcTools},
              {{"LA16 使用手册", "la-manual", ""}, {"协议解码参考", "la-decoders", ""}},
              {},
              {{"LA16 上位机与驱动", "la-pan", "la16"}}},
         }},
    };
}

// Each entry gives the repository name, checkout path, group list, kind, payload size in MiB,
// title and summary, in that order. Every group value here is a single name that matches a
// Group::group of the catalogue, such as "f103-doc". A blobMiB of 0 means the project carries no
// incompressible payload.
QVector<Project> makeProjects()
{
    using K = ProjectKind;
    // Several projects can share one group. For example, "f103/examples" and "f103/rtos-examples"
    // both list "f103-code", so a group's projects are all entries whose groups field names it.
    return {
        {"f103/docs", "星辰F103/资料", "f103-doc", K::Docs, 0, "星辰 F103 资料", "用户手册、引脚定义与封装库"},
        {"f103/schematic", "星辰F103/原理图", "f103-doc", K::Image, 2, "星辰 F103 原理图", "原理图与 PCB 图纸"},
        {"f103/examples", "星辰F103/基础例程", "f103-code", K::Examples, 0, "星辰 F103 基础例程",
         "GPIO、串口、定时器、ADC 等基础例程"},
        {"f103/rtos-examples", "星辰F103/RTOS例程", "f103-code", K::Examples, 0, "星辰 F103 RTOS 例程",
         "任务、队列与信号量例程"},
        {"common/astrel-hal", "公共组件/astrel-hal", "mcu-common", K::Library, 0, "Astrel HAL",
         "Astrel MCU 板通用的硬件抽象层"},
        {"common/rtos-port", "公共组件/rtos-port", "mcu-common", K::Library, 0, "RTOS 移植层",
         "实时操作系统在 Astrel 各板上的移植"},
        {"f407/docs", "F407-Pro/docs", "f407-doc", K::Docs, 0, "F407 Pro 资料", "硬件手册与 PCB 3D 模型"},
        {"f407/schematic", "F407-Pro/schematic", "f407-doc", K::Image, 3, "F407 Pro 原理图", "原理图与 PCB 图纸"},
        {"f407/examples", "F407-Pro/examples", "f407-code", K::Examples, 0, "F407 Pro 例程",
         "以太网、CAN、RS485 外设例程"},
        {"f407/lvgl-demo", "F407-Pro/lvgl-demo", "f407-code", K::Image, 2, "LVGL 图形界面",
         "4.3 寸屏上的 LVGL 界面与图片资源"},
        {"h743/docs", "繁星H743/资料", "h743-doc", K::Docs, 0, "繁星 H743 资料", "用户手册与原理图"},
        {"h743/examples", "繁星H743/例程", "h743-code", K::Examples, 0, "繁星 H743 例程", "外设与音频例程"},
        {"h743/camera-demo", "繁星H743/摄像头例程", "h743-code", K::Image, 4, "摄像头例程",
         "摄像头采集、显示与图像识别，含样例图片"},
        {"mp157/docs", "MP157/docs", "mp157-doc", K::Docs, 0, "MP157 资料", "手册与驱动开发指南"},
        {"mp157/sdcard-image", "MP157/系统镜像", "mp157-image", K::Image, 6, "MP157 系统镜像",
         "出厂 SD 卡镜像（压缩）"},
        {"mp157/linux-examples", "MP157/linux-examples", "mp157-code", K::Examples, 0, "MP157 Linux 例程",
         "应用层与驱动层例程"},
        {"mp157/qt-demo", "MP157/qt-demo", "mp157-code", K::Examples, 0, "MP157 Qt 例程", "Qt 5 界面例程"},
        {"a55/docs", "海棠A55/资料", "a55-doc", K::Docs, 0, "海棠 A55 资料", "规格书与硬件手册"},
        {"a55/ubuntu-image", "海棠A55/ubuntu-image", "a55-image", K::Image, 6, "海棠 A55 Ubuntu 镜像",
         "Ubuntu 22.04 桌面镜像（压缩）"},
        {"6ull/docs", "6ULL-Mini/docs", "6ull-doc", K::Docs, 0, "6ULL Mini 资料", "入门手册与原理图"},
        {"6ull/rootfs", "6ULL-Mini/rootfs", "6ull-image", K::Image, 5, "6ULL Mini 根文件系统",
         "Buildroot 根文件系统镜像"},
        {"6ull/drivers", "6ULL-Mini/驱动例程", "6ull-code", K::Examples, 0, "6ULL Mini 驱动例程",
         "字符设备、平台设备与设备树例程"},
        {"s3/examples", "云雀S3/examples", "s3-code", K::Examples, 0, "云雀 S3 例程", "Wi-Fi、BLE 与摄像头例程"},
        {"s3/micropython", "云雀S3/micropython", "s3-code", K::Image, 2, "MicroPython 固件", "云雀 S3 的 MicroPython 固件"},
        {"s3/docs", "云雀S3/docs", "s3-doc", K::Docs, 0, "云雀 S3 资料", "规格书与原理图"},
        {"lora/gateway", "LoRa/gateway", "lora-code", K::Examples, 0, "LoRa 网关", "网关转发程序"},
        {"lora/node", "LoRa/node", "lora-code", K::Examples, 0, "LoRa 节点", "低功耗节点例程"},
        {"lora/docs", "LoRa/docs", "lora-doc", K::Docs, 0, "LoRa 资料", "组网指南与天线选型"},
        {"ble/examples", "BLE5/examples", "ble-code", K::Examples, 0, "BLE 5.0 例程", "外设与 Mesh 例程"},
        {"ble/docs", "BLE5/docs", "ble-doc", K::Docs, 0, "BLE 5.0 资料", "规格书与原理图"},
        {"dap/firmware", "DAP/firmware", "dap-fw", K::Image, 1, "DAP 固件", "调试器固件与升级说明"},
        {"la/docs", "LA16/docs", "la-doc", K::Docs, 0, "LA16 资料", "使用手册与协议解码说明"},
        {"tools/astrel-flash", "工具/astrel-flash", "pc-tools", K::Tool, 4, "Astrel Flash", "跨平台烧录工具"},
        {"tools/serial-assistant", "工具/串口助手", "pc-tools", K::Tool, 0, "串口助手", "串口调试助手"},
        {"tools/la-viewer", "工具/la-viewer", "pc-tools", K::Tool, 3, "LA Viewer", "LA16 逻辑分析仪上位机"},
    };
}

// The folder, slug and ".html" are joined with no leading slash, so the result can be appended to
// siteBase after a "/". For example, ("docs", "f103-manual") gives "docs/f103-manual.html". Both
// parts are read as Latin-1, so slugs must be plain ASCII to survive unchanged.
QString page(const char *folder, const char *slug)
{
    return QLatin1String(folder) + QLatin1Char('/') + QLatin1String(slug) + QStringLiteral(".html");
}

// Each link produces one JSON object. The "link" member is siteBase + "/" + pageOf(link), and the
// title is stored under titleKey, which lets the same routine serve documents ("linkName"), videos
// ("videoName") and cloud links ("linkName"). Output order follows the vector.
QJsonArray linkArray(const QString &siteBase, const QVector<Link> &links, const char *titleKey,
                     QString (*pageOf)(const Link &))
{
    QJsonArray array;
    for (const Link &link : links) {
        QJsonObject object{{QStringLiteral("link"), siteBase + QLatin1Char('/') + pageOf(link)},
                           {QLatin1String(titleKey), QString::fromUtf8(link.title)}};
        // Checking the first character skips empty codes, so "code" appears only on entries with
        // an extraction code. For example, {"星辰 F103 全套资料", "f103-pan", "a7k2"} yields link
        // ".../pan/s/f103-pan.html" with code "a7k2", while document and video entries have no
        // "code" key at all.
        if (*link.code)
            object.insert(QStringLiteral("code"), QLatin1String(link.code));
        array.append(object);
    }
    return array;
}

} // namespace

// The function-local static is built on the first call only, and its initialisation is thread-safe
// under C++11 rules. The returned reference stays valid for the rest of the program, so callers
// may keep pointers into it.
const QVector<Category> &categories()
{
    static const QVector<Category> list = makeCategories();
    return list;
}

// This works the same way as categories(): the project table is built once and every caller shares
// that one vector.
const QVector<Project> &projects()
{
    static const QVector<Project> list = makeProjects();
    return list;
}

QString productPage(const Product &product)
{
    return page("products", product.slug);
}

QString docPage(const Link &link)
{
    return page("docs", link.slug);
}

QString videoPage(const Link &link)
{
    return page("videos", link.slug);
}

// Cloud pages live two levels deep. For example, slug "mp157-vm" becomes "pan/s/mp157-vm.html".
QString cloudPage(const Link &link)
{
    return page("pan/s", link.slug);
}

// A fresh map is built on every call, so a different siteBase, such as another port, gives
// different link text from the same static tables.
QMap<QString, QByteArray> catalogueFiles(const QString &siteBase)
{
    QMap<QString, QByteArray> files;
    for (const Category &category : categories()) {
        QJsonArray products;
        for (const Product &product : category.products) {
            QJsonArray groups;
            // "warning" is always written, as an empty string when the group has none. The group's
            // key name is read as Latin-1, while the display texts are decoded as UTF-8 because
            // they hold Chinese.
            for (const Group &group : product.groups)
                groups.append(QJsonObject{{QStringLiteral("groupName"), QString::fromUtf8(group.groupName)},
                                          {QStringLiteral("descript"), QString::fromUtf8(group.descript)},
                                          {QStringLiteral("group"), QLatin1String(group.group)},
                                          {QStringLiteral("warning"), QString::fromUtf8(group.warning)}});
            products.append(QJsonObject{
                {QStringLiteral("productName"), QString::fromUtf8(product.name)},
                {QStringLiteral("productLink"), siteBase + QLatin1Char('/') + productPage(product)},
                {QStringLiteral("repoGroup"), groups},
                {QStringLiteral("onlineDoc"), linkArray(siteBase, product.docs, "linkName", docPage)},
                {QStringLiteral("onlineViedeo"), linkArray(siteBase, product.videos, "videoName", videoPage)},
                {QStringLiteral("cloudLink"), linkArray(siteBase, product.clouds, "linkName", cloudPage)},
            });
        }
        // Each file holds one top-level object whose single member is the category's display name,
        // with that category's products array as its value. toJson() without arguments emits
        // indented UTF-8 text.
        files.insert(QLatin1String(category.fileName),
                     QJsonDocument(QJsonObject{{QString::fromUtf8(category.name), products}}).toJson());
    }
    return files;
}

} // namespace DemoCatalogue
