const root = document.getElementById("root");
root.textContent = "Tapquarry";
export {};
