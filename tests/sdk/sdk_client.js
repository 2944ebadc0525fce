// A third-party SDK client (openrgb-sdk) driving the program: argv[2] the
// port, argv[3] what to do. Prints one JSON line of what it saw.
const { Client } = require("openrgb-sdk");

async function main() {
    const [port, what, ...args] = process.argv.slice(2);
    const client = new Client("kx-test", +port, "127.0.0.1");
    await client.connect();
    const out = {};
    if (what === "list") {
        out.devices = (await client.getAllControllerData()).map(d => ({
            name: d.name, vendor: d.vendor, type: d.type,
            zones: d.zones.map(z => ({ name: z.name, type: z.type, leds: z.ledsCount,
                                       matrix: z.matrix ? [z.matrix.height, z.matrix.width] : null })),
            leds: d.leds.length, modes: d.modes.map(m => m.name), active: d.activeMode }));
    } else if (what === "mode") {
        await client.updateMode(+args[0], { name: args[1], speed: 3, brightness: 4,
                                            colors: [{ red: 0, green: 0x80, blue: 0xFF }] });
        await client.getControllerCount(); // the mode went before this answer
    } else if (what === "stream") {
        const device = await client.getControllerData(+args[0]);
        for (let f = 0; f < +args[1]; f++) {
            const c = { red: f % 256, green: 0x40, blue: 0x20 };
            client.updateLeds(+args[0], device.leds.map(() => c));
            await new Promise(r => setTimeout(r, 1000 / 60));
        }
        await client.getControllerCount();
    } else if (what === "watch") {
        let seen = false;
        client.on("deviceListUpdated", () => { seen = true; });
        const before = await client.getControllerCount();
        console.log(JSON.stringify({ ready: before }));
        let now = before;
        const end = Date.now() + 10000;
        while (now === before && Date.now() < end)
            now = await client.getControllerCount();
        out.before = before; out.after = now; out.notice = seen;
    }
    console.log(JSON.stringify(out));
    client.disconnect();
}
main().catch(e => { console.error(String(e)); process.exit(1); });
