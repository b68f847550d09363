# Pacing estimate for the island: frame-stepped workers as the game moves them, a greedy upgrade buyer.
import json, math, os, sys
import struct
# Reads scenes/content/island.json (found from this script) unless given another island file.
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scenes", "content", "island.json")
isl = json.load(open(sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(CONTENT)))
DT = 1 / 30
def f32(x): return struct.unpack('f', struct.pack('f', x))[0]

class Eco:
    def __init__(self):
        self.money = 0.0
        self.amount = 500.0
        self.eprice = self.sprice = self.cprice = 500.0
        self.ediv = self.sdiv = self.cdiv = f32(11.4)
        self.ei = self.si = self.ci = 1
        self.speed = f32(2.0)
        self.workers = 1
        self.log = []
    def step(self, d):
        return f32(d - f32(0.1)) if d > f32(2.0) else d
    def buy(self, t, spawn):
        while True:
            opts = []
            if self.money >= self.eprice: opts.append((self.eprice, 0))
            if self.speed < f32(6.0) and self.money >= self.sprice: opts.append((self.sprice, 1))
            if self.workers < 8 and self.money >= self.cprice: opts.append((self.cprice, 2))
            if not opts: return
            p, k = min(opts)
            if k == 0:
                self.ediv = self.step(self.ediv); self.money -= self.eprice
                self.eprice = self.amount * self.ei * float(f32(30) / self.ediv)
                self.amount += 20; self.ei += 1
            elif k == 1:
                self.money -= self.sprice; self.speed = f32(self.speed + f32(0.1))
                self.sprice = self.amount * self.si * float(f32(30) / self.sdiv); self.si += 1
                self.sdiv = self.step(self.sdiv)
            else:
                self.money -= self.cprice
                self.cprice = self.amount * self.ci * float(f32(60) / self.cdiv); self.ci += 1
                self.cdiv = self.step(self.cdiv); self.workers += 1
                self.log.append((t, self.workers)); spawn(t)

sites = isl["sites"]
queue = list(sites)
P1 = [tuple(p) for p in isl["pathFirstStone"]]
P2 = [tuple(p) for p in isl["pathToSecondStone"]]
boats = list(isl["boats"])
arrivals = []  # (time, pos)
eco = Eco()
def spawn(t):
    if boats:
        b = boats.pop(0)
        arrivals.append((t + b["boatSpeed"], tuple(a + o for a, o in zip(b["stopPoint"], b["worker"]["offset"]))))
spawn(0)

def dist(a, b): return math.dist(a, b)
class W:
    def __init__(s, pos, site):
        s.pos = list(pos); s.site = site; s.state = "Come"; s.path = P1; s.ci = 0; s.cwi = 0; s.cc = 0
        s.used = False; s.sec = site["lowerWall"]; s.paint_end = None; s.blocks = 0
    def move(s, target, speed):
        d = dist(s.pos, target); m = DT * float(speed)
        if d <= m: s.pos = list(target)
        else: s.pos = [p + (t - p) * m / d for p, t in zip(s.pos, target)]
        return dist(s.pos, target) < 0.1
workers = []
t = 0.0; done = None; site_done = {}
while done is None and t < 4 * 3600:
    t += DT
    for a in [a for a in arrivals if a[0] <= t]:
        arrivals.remove(a)
        if queue: workers.append(W(a[1], queue.pop(0)))
    for w in workers:
        if w.state == "Come":
            if w.move(w.path[w.ci], eco.speed):
                w.ci += 1
                if w.ci <= len(w.path) - 1: continue
                w.ci = 0
                if w.used: w.state = "Entry"
                elif w.site["index"] >= 3: w.used = True; w.path = P2
                else: w.state = "Entry"
        elif w.state == "Entry":
            if w.move(w.sec["entryPath"][w.ci], eco.speed):
                w.ci += 1
                if w.ci < len(w.sec["entryPath"]): continue
                w.ci = 0; w.state = "Goto"
        elif w.state == "Goto":
            if w.move(w.sec["targetPath"][w.cwi], eco.speed):
                w.ci = 0; w.state = "Work"; w.paint_end = t + 1.875
        elif w.state == "Work":
            if t >= w.paint_end:
                eco.money += eco.amount; w.blocks += 1
                eco.buy(t, spawn)
                w.cwi += 1
                if w.cwi < len(w.sec["targetPath"]): w.state = "Goto"
                else: w.ci = 0; w.state = "Back"
        elif w.state == "Back":
            if w.move(w.sec["exitPath"][w.ci], eco.speed):
                w.ci += 1
                if w.ci < len(w.sec["exitPath"]): continue
                w.ci = 0; w.cwi = 0; w.cc += 1
                s = w.site; nxt = None
                if w.cc == 1 and not s["isRoof"]: nxt = s["upperWall"]
                elif w.cc == 2 and s["hasDoor"]: nxt = s["door"]
                elif w.cc == 3 and s["hasWindows"]: nxt = s["windows"]
                if nxt: w.sec = nxt; w.state = "Entry"; continue
                fin = s["index"]; site_done[fin] = t
                if queue:
                    w.site = queue.pop(0); w.sec = w.site["lowerWall"]; w.cc = 0
                    if fin <= 2 and w.site["index"] >= 3 and not w.used:
                        w.used = True; w.state = "Come"; w.path = P2
                    else: w.state = "Entry"
                else:
                    if fin == 9: done = t
                    w.state = "None"
print(f"world complete at {done/60:.1f} min; speed {float(eco.speed):.1f}; earning lvl {eco.ei}; speed lvl {eco.si}; workers {eco.workers}")
print("worker buys (min):", [(round(a / 60, 1), n) for a, n in eco.log])
print("sites done (min):", {k: round(v / 60, 1) for k, v in sorted(site_done.items())})
print("blocks per worker:", [w.blocks for w in workers])
